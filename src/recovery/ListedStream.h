#pragma once

#include "recovery/RestoreEngine.h"
#include "scan/ListedRecord.h"

#include <cstdint>
#include <string_view>

namespace velmora {

// The data stream of one listed file, as the scan saw its record, or why it cannot be
// read: Problem is Exact when Record.Layout can be read, else NoEntry, Unreadable,
// ChangedSinceScan, NoData, ExtensionReused, Encrypted or NoVolume.
struct ListedStream {
    ItemOutcome Problem = ItemOutcome::Exact;
    ListedRecord Record;
};

// Finds the file's line (section and key; `recordOffset`, when not 0, picks one of several
// versions of the name) and reads its record as the scan saw it (ReadListedRecord).
// Restore and preview read files this one way.
ListedStream DecodeListedStream(const ScanState& state, std::u16string_view section, std::u16string_view key,
                                std::int64_t recordOffset);

} // namespace velmora
