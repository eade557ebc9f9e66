/*
 * Turns names from the volume into names that one Linux folder entry can have, working on the text
 * alone.
 */
#include "recovery/OutputNames.h"

#include "recovery/FileListRows.h"
#include "text/Utf.h"

namespace velmora {

std::optional<std::string> OutputName(std::u16string_view name)
{
    // The length 2 is given because the set holds a NUL, which would otherwise end it after the
    // slash.
    if (name.empty() || name == u"." || name == u".." || name.find_first_of(u"/\0", 0, 2) != std::u16string_view::npos)
        return std::nullopt;
    return ToUtf8(name);
}

std::string SubstituteFileName(std::int64_t rowPosition, std::u16string_view key)
{
    return "Restored file " + std::to_string(rowPosition) + OutputName(FileExtension(key)).value_or("");
}

std::string NumberedName(const std::string& name, int n)
{
    if (n < 2) return name;
    const auto dot = name.rfind('.');
    // For n = 2, a.tar.gz becomes "a.tar (2).gz" and .profile becomes ".profile (2)".
    const auto stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, stem) + " (" + std::to_string(n) + ")" + name.substr(stem);
}

std::string SubstituteFolderName(std::size_t depth) { return "Restored folder " + std::to_string(depth); }

} // namespace velmora
