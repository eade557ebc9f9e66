#pragma once

#include "scan/ClusterOwnership.h"
#include "scan/ScanState.h"
#include "scan/VerdictReason.h"

#include <cstdint>

namespace velmora {

struct BitmapRead {
    VolumeBitmap Bitmap; // empty unless Problem is None
    BitmapProblem Problem = BitmapProblem::None;
    std::uint64_t At = 0;
    explicit operator bool() const { return Problem == BitmapProblem::None; }
};

// Reads the scanned volume's $Bitmap: record 6 from the loaded MFT, its data through its
// runs, one bit for each of the volume's clusters.
BitmapRead ReadVolumeBitmap(const ScanState& state);

// Reads $Bitmap into state.Bitmap, or says in state.BitmapProblem why it could not.
void LoadVolumeBitmap(ScanState& state);

} // namespace velmora
