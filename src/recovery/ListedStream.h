#pragma once

#include "recovery/RestoreEngine.h"
#include "volume/StreamLayout.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

// The data stream of one listed file, as the scan saw its record, or why it cannot be
// read: Problem is Exact when Layout can be read, else NoEntry, Unreadable,
// ChangedSinceScan, NoData, ExtensionReused or Encrypted.
struct ListedStream {
    ItemOutcome Problem = ItemOutcome::Exact;
    StreamLayout Layout;
    std::vector<std::byte> Record; // a copy of the base record as loaded
    std::uint64_t RecordNumber = 0;
    std::int64_t RecordOffset = 0;
};

// Finds the file's line (section and key; `recordOffset`, when not 0, picks one of several
// versions of the name), checks that its record still holds what the scan read, and
// decodes its unnamed data stream through the attribute list. Restore and preview read
// files this one way.
ListedStream DecodeListedStream(const ScanState& state, std::u16string_view section, std::u16string_view key,
                                std::int64_t recordOffset);

} // namespace velmora
