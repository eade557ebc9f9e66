#pragma once

#include "scan/ScanState.h"

#include <cstdint>
#include <optional>

namespace velmora {

// The times a record's $STANDARD_INFORMATION holds, as FILETIME values.
struct RecordTimes {
    std::uint64_t Created = 0;
    std::uint64_t Modified = 0;
    std::uint64_t Changed = 0; // when the record was last written
};

// The times of the record at `recordOffset` of the loaded MFT; nothing when the offset
// names no loaded record, or the record is damaged or has no $STANDARD_INFORMATION.
// The file list sorts its dates by them, since the date texts do not sort as text.
std::optional<RecordTimes> LoadedRecordTimes(const ScanState& state, std::int64_t recordOffset);

} // namespace velmora
