/*
 * Splits a section name at its backslashes into folder components, after dropping a leading drive.
 */
#include "recovery/SectionFolders.h"

namespace velmora {

std::vector<std::u16string> SectionFolders(std::u16string_view section, std::u16string_view drive)
{
    // The drive must match exactly and be followed by a backslash; otherwise the whole name is
    // split.
    if (section.substr(0, drive.size()) == drive && section.substr(drive.size(), 1) == u"\\")
        section.remove_prefix(drive.size() + 1);
    std::vector<std::u16string> components;
    while (!section.empty()) {
        const auto slash = section.find(u'\\');
        if (slash != 0) components.emplace_back(section.substr(0, slash));
        if (slash == std::u16string_view::npos) break;
        section.remove_prefix(slash + 1);
    }
    return components;
}

} // namespace velmora
