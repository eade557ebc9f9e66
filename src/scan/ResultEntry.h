#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// What the scan records for one deleted file, stored as the value of its line:
// "recordOffset#size#dateTime", for example "40960#1200#2017-03-14 09:05:12".
struct ResultEntry {
    std::int64_t RecordOffset = 0;
    std::int64_t Size = 0;
    std::string DateTime;
    bool operator==(const ResultEntry&) const = default;
};

std::string MakeEntryValue(std::int64_t recordOffset, std::int64_t size, std::string_view dateTimeText);

// The texts of a value, split at its first two "#": the offset's, the size's, and the
// date and time (everything after the second "#", which may hold "#" itself; empty
// without a second "#"). Nothing for a value without "#".
struct EntryTexts {
    std::string_view RecordOffset;
    std::string_view Size;
    std::string_view DateTime;
};
std::optional<EntryTexts> SplitEntryValue(std::string_view value);

// Reads a value of that layout. The date and time is everything after the second "#"
// (it may be empty or hold "#" itself); without a second "#" it is empty. Nothing when
// the offset or the size is not a decimal integer (an optional "-" and digits only).
std::optional<ResultEntry> ParseEntryValue(std::string_view value);

} // namespace velmora
