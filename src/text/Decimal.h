#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>

namespace velmora {

// The whole of `text` as a decimal number that fits T: digits with an optional leading
// '-' (for signed T), nothing before or after. Nothing otherwise.
template <std::integral T>
std::optional<T> ParseDecimal(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace velmora
