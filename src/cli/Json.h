#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace velmora::cli {

// Appends `text` (UTF-8) as a JSON string literal, quotes included.
inline void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    // Plain stretches are appended whole; only the characters JSON needs escaped are split.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        if (byte >= 0x20) {
            out += '\\';
            out += static_cast<char>(byte);
        } else {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    out.append(text.substr(plain));
    out += '"';
}

// Appends `value` in decimal, with no temporary string.
template <std::integral Number>
void AppendJsonNumber(std::string& out, Number value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

} // namespace velmora::cli
