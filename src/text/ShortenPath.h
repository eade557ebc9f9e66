#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// Shortens a folder and file name such as C:\a\b\c\name.txt for a caption until `fits`
// accepts it: the first remaining folder is cut, and the cut ones are shown as "..."
// (C:\...\b\c\name.txt, C:\...\c\name.txt); once no folder is left the drive goes too
// (...\name.txt); last, the name stands alone, whether it fits or not.
std::u16string ShortenPath(std::u16string_view folderAndName, const std::function<bool(std::u16string_view)>& fits);

} // namespace velmora
