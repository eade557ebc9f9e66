#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The UTF-8 name a restored file or folder takes from an NTFS name, or nothing when the
// name cannot name one entry of a Linux folder: empty, "." or "..", or holding "/" or
// NUL. (A name may still be refused when it is created, for instance as too long.)
std::optional<std::string> OutputName(std::u16string_view name);

// "Restored file 7.jpg": the name of a file whose own name cannot be used, from its row
// position and the extension of its key (left out when it cannot be part of a name).
std::string SubstituteFileName(std::int64_t rowPosition, std::u16string_view key);

// "name (2).ext": the name an output takes when `name` is already taken, for n = 2, 3, ...
// The extension is kept from the last dot on, unless the name starts with its only dot.
std::string NumberedName(const std::string& name, int n);

// "Restored folder 2": the name of a folder whose own name cannot be used, from its
// depth below the restore folder (1 for a folder directly in it).
std::string SubstituteFolderName(std::size_t depth);

} // namespace velmora
