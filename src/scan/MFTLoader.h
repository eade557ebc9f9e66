#pragma once

#include "scan/ScanHost.h"
#include "scan/ScanState.h"

namespace velmora {

// MFT clusters read per request.
inline constexpr std::int32_t MFTChunkClusters = 128;

// Shows a percentage on the host's gauge only when it changes.
class Gauge {
public:
    explicit Gauge(ScanHost& host, int shown = 0) : host_(host), shown_(shown) {}
    void Set(int percent)
    {
        if (percent == shown_) return;
        shown_ = percent;
        host_.SetGauge(percent);
    }

private:
    ScanHost& host_;
    int shown_;
};

// Loads the MFT's extents (already in state.MFT.MFTExtents) into MFTBuffer within the
// memory budget, in requests of 128 clusters plus one tail per extent, each into its
// final place. A failed read leaves zeros. Returns false when a Stop ended the load.
bool LoadMFT(ScanState& state, ScanHost& host, Gauge& gauge);

} // namespace velmora
