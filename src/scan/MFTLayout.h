#pragma once

#include "volume/ByteBuffer.h"
#include "volume/ClusterList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// The loaded Master File Table and where it came from. When no extent was shortened,
// record n lies at byte n * MFTRecordSize of MFTBuffer.
struct MFTLayout {
    ByteBuffer MFTBuffer;
    std::int32_t MFTRecordSize = 0;
    // 64-bit, so an MFT of 2 GiB or more is cut by the memory budget like any other.
    std::int64_t MFTLoadSize = 0;
    std::vector<ClusterRun> MFTExtents; // start cluster and length, in the MFT's own order

    std::int32_t MFTExtentCount() const { return static_cast<std::int32_t>(MFTExtents.size()); }
};

} // namespace velmora
