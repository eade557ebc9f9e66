/*
 * Builds and takes apart the "#"-separated value of a result line; parsing splits the text first,
 * then converts the two numbers.
 */
#include "scan/ResultEntry.h"

#include "text/Decimal.h"

#include <charconv>

namespace velmora {

std::string MakeEntryValue(std::int64_t recordOffset, std::int64_t size, std::string_view dateTimeText)
{
    // One allocation: a scan makes a value for every file it lists.
    char numbers[48];
    // The longest 64-bit value, "-9223372036854775808", has 20 characters, so neither conversion
    // can run out of room: two numbers and two "#" take at most 42 of the 48.
    char* end = std::to_chars(numbers, numbers + 20, recordOffset).ptr;
    *end++ = '#';
    end = std::to_chars(end, end + 20, size).ptr;
    *end++ = '#';
    std::string value;
    value.reserve(static_cast<std::size_t>(end - numbers) + dateTimeText.size());
    value.append(numbers, end);
    value += dateTimeText;
    return value;
}

// The texts are views into `value` and hold only as long as its characters do.
std::optional<EntryTexts> SplitEntryValue(std::string_view value)
{
    const auto first = value.find('#');
    if (first == std::string_view::npos) return std::nullopt;
    EntryTexts texts{value.substr(0, first), value.substr(first + 1), {}};
    if (const auto second = texts.Size.find('#'); second != std::string_view::npos) {
        // Size still holds "1200#2017-03-14 09:05:12" here, so the date must be taken before Size
        // is cut to "1200".
        texts.DateTime = texts.Size.substr(second + 1);
        texts.Size = texts.Size.substr(0, second);
    }
    return texts;
}

std::optional<ResultEntry> ParseEntryValue(std::string_view value)
{
    const auto texts = SplitEntryValue(value);
    if (!texts) return std::nullopt;
    auto offset = ParseDecimal<std::int64_t>(texts->RecordOffset);
    auto size = ParseDecimal<std::int64_t>(texts->Size);
    if (!offset || !size) return std::nullopt;
    return ResultEntry{*offset, *size, std::string(texts->DateTime)};
}

} // namespace velmora
