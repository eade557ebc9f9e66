#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// NTFS names are UTF-16 that need not be well formed; text files and the console are
// UTF-8. Neither direction fails: what cannot be converted becomes U+FFFD.

// Paired surrogates become one 4-byte sequence; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Each maximal part of an ill-formed sequence (a stray continuation byte, a truncated
// sequence, an overlong form, an encoded surrogate, a value past U+10FFFF) becomes one
// U+FFFD; decoding goes on at the first byte that could not belong to it.
std::u16string FromUtf8(std::string_view text);

// Where the first ill-formed sequence of `text` starts (by the rules above), or nothing
// when all of it is well-formed UTF-8: for texts that must be UTF-8 and are refused if not.
std::optional<std::size_t> FindIllFormedUtf8(std::string_view text);

} // namespace velmora
