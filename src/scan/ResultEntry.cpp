#include "scan/ResultEntry.h"

#include <charconv>

namespace velmora {

namespace {

std::optional<std::int64_t> ParseInt64(std::string_view text)
{
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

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

    auto offset = ParseInt64(value.substr(0, first));
    auto size = ParseInt64(value.substr(first + 1, sizeEnd - first - 1));
    if (!offset || !size) return std::nullopt;

    ResultEntry entry{*offset, *size, {}};
    if (second != std::string_view::npos) entry.DateTime = std::string(value.substr(second + 1));
    return entry;
}

} // namespace velmora
