#pragma once

#include "scan/ClusterOwnership.h"
#include "scan/ScanState.h"

#include <cstdint>
#include <string>

namespace velmora {

enum class BitmapProblem : std::uint8_t {
    None,
    RecordDamaged, // record 6 was not loaded, fails its fixups, or its attribute list is broken
    NoData,        // record 6 has no data stream
    Short,         // its data covers fewer clusters than the volume has (At: the clusters covered)
    Unreadable,    // a read of its clusters failed (At: the byte offset on the volume)
};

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

// Why the bitmap could not be used, in English, for a verdict's reason.
std::string BitmapProblemText(const BitmapRead& read, std::uint64_t volumeClusters);

} // namespace velmora
