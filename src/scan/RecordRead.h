#pragma once

#include "volume/ReadOutcome.h"

namespace velmora {

// Why a record of the scanned MFT could not be had.
enum class RecordReadProblem {
    None,
    NotLoaded,  // past what the scan read, or no MFT was scanned
    Unreadable, // the scan could not read it, or the volume fails to give it now
};

struct RecordRead {
    RecordReadProblem Problem = RecordReadProblem::None;
    SectorRead Read; // the failed read, when the volume failed to give it now
    explicit operator bool() const { return Problem == RecordReadProblem::None; }
};

} // namespace velmora
