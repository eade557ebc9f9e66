#pragma once

#include "recovery/RestoreEngine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

// The first bytes of a listed file, read as a restore writes them: holes and bytes past
// the valid length as zeros, compressed units decompressed, from the record as the scan
// saw it.
struct FileStart {
    // Exact when Bytes hold the file's start; else why nothing could be read (as a
    // restore would say; NoData also for an empty file).
    ItemOutcome Problem = ItemOutcome::Exact;
    std::vector<std::byte> Bytes;
    std::int64_t FileSize = 0;    // of the whole data stream
    std::vector<ZeroRange> Zeros; // stretches of Bytes that stand for lost data
};

// At most `maxBytes` of the file `key` of `section` (`recordOffset` picks a version of the
// name, as RestoreItem::RecordOffset does).
FileStart ReadFileStart(const ScanState& state, std::u16string_view section, std::u16string_view key,
                        std::int64_t recordOffset, std::int64_t maxBytes);

} // namespace velmora
