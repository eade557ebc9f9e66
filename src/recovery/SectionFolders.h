#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The folders below the drive's root of a results section, one component each: for
// C:\Users\Public\ and the drive "C:" that is {"Users", "Public"}; a lost folder stays
// what it is named ({"Folder 1"}). Empty components are dropped. A restore that keeps
// the folder structure recreates these under its destination.
std::vector<std::u16string> SectionFolders(std::u16string_view section, std::u16string_view drive);

} // namespace velmora
