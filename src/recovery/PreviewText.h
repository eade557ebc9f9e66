#pragma once

#include "scan/ScanState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The text the preview shows of one listed file, or nothing when it cannot show one
// (the window then says "Viewing impossible!"): the size text reads as 0 or not as a
// number; the line is missing, has no "#", or its offset is not a number or 0; the
// record does not lie in the loaded MFT; non-resident data has no runs.
//
// Resident data: every byte becomes the character of the same code (U+0000 to U+00FF),
// control bytes included. Non-resident data: the first two clusters of the first run,
// read whatever the file's size (zeros where the read fails); a byte below 31 becomes a
// blank, 31 and above its character.
// `recordOffset` (the row's FileRow::RecordOffset) picks one of several versions of the
// name; 0 takes the first line of the key.
std::optional<std::u16string> PreviewText(ScanState& state, std::u16string_view section, std::u16string_view key,
                                          std::string_view sizeText, std::int64_t recordOffset = 0);

// Shortens a folder and file name such as C:\a\b\c\name.txt for a caption until `fits`
// accepts it: the first remaining folder is cut, and the cut ones are shown as "..."
// (C:\...\b\c\name.txt, C:\...\c\name.txt); once no folder is left the drive goes too
// (...\name.txt); last, the name stands alone, whether it fits or not.
std::u16string ShortenPath(std::u16string_view folderAndName, const std::function<bool(std::u16string_view)>& fits);

} // namespace velmora
