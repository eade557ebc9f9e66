/*
 * Builds ever shorter forms of a path and returns the first that the caller's `fits` accepts, so
 * `fits` may be called many times. A path without a backslash comes back unchanged even if it does
 * not fit.
 */
#include "text/ShortenPath.h"

namespace velmora {

std::u16string ShortenPath(std::u16string_view folderAndName, const std::function<bool(std::u16string_view)>& fits)
{
    const std::u16string full(folderAndName);
    if (fits(full)) return full;
    const auto lastSlash = folderAndName.rfind(u'\\');
    if (lastSlash == std::u16string_view::npos) return full;
    const std::u16string_view name = folderAndName.substr(lastSlash + 1);
    const std::u16string_view folders = folderAndName.substr(0, lastSlash + 1); // C:\a\b\c\ (with its backslash)

    const auto driveEnd = folders.find(u'\\');
    const std::u16string_view drive = folders.substr(0, driveEnd);
    // Each cut drops the folder after the drive's backslash, or after the last one cut.
    for (auto cut = folders.find(u'\\', driveEnd + 1); cut != std::u16string_view::npos && cut + 1 < folders.size();
         cut = folders.find(u'\\', cut + 1)) {
        std::u16string text(drive);
        text += u"\\...";
        // The rest starts with its own backslash, so none is added after the dots.
        text += folders.substr(cut);
        text += name;
        if (fits(text)) return text;
    }
    // Skipped when no folder follows the drive: for C:\name.txt the dotted form would be longer
    // than the path itself.
    if (driveEnd + 1 < folders.size()) {
        std::u16string text = u"...\\";
        text += name;
        if (fits(text)) return text;
    }
    return std::u16string(name);
}

} // namespace velmora
