#include "scan/ResultEntry.h"

#include "text/Decimal.h"

#include <charconv>

namespace velmora {

std::string MakeEntryValue(std::int64_t recordOffset, std::int64_t size, std::string_view dateTimeText)
{
    // One allocation: a scan makes a value for every file it lists.
    char numbers[48];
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

std::optional<ResultEntry> ParseEntryValue(std::string_view value)
{
    const auto first = value.find('#');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = value.find('#', first + 1);
    const auto sizeEnd = second == std::string_view::npos ? value.size() : second;

    auto offset = ParseDecimal<std::int64_t>(value.substr(0, first));
    auto size = ParseDecimal<std::int64_t>(value.substr(first + 1, sizeEnd - first - 1));
    if (!offset || !size) return std::nullopt;

    ResultEntry entry{*offset, *size, {}};
    if (second != std::string_view::npos) entry.DateTime = std::string(value.substr(second + 1));
    return entry;
}

} // namespace velmora
