#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Names (folders, files, keys) are compared the way Windows compares file names: each
// UTF-16 unit goes through one upper-case table and the results are compared unit by
// unit. So "Ä" matches "ä" but "ß" never matches "SS", equal names always have the same
// length, and surrogate units (paired or not) map to themselves.

// The unit's upper-case form; the unit itself when it has none.
char16_t UpcaseUnit(char16_t unit);

std::u16string Upcase(std::u16string_view name);

bool NamesEqual(std::u16string_view a, std::u16string_view b);

// Equal for names that NamesEqual matches.
std::uint64_t NameHash(std::u16string_view name);

// For hashed containers keyed by name, e.g.
// std::unordered_map<std::u16string, T, NameHasher, NameEquals>. Both are transparent.
struct NameHasher {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view name) const { return static_cast<std::size_t>(NameHash(name)); }
};

struct NameEquals {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const { return NamesEqual(a, b); }
};

} // namespace velmora
