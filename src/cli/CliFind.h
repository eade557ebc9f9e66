#pragma once

#include "scan/FindCommand.h"

#include <cstdio>
#include <optional>
#include <string>

namespace velmora::cli {

// The volume at `path` (a block device or an image file) as drive C:.
Volume CliVolume(const std::string& path);

// Runs Find on the volume at `path` as the window would, with a progress line on `err`
// when it is a terminal. A volume that fails its checks gets the window's English
// warning on `err` and no result.
std::optional<FindResult> FindOnVolume(ScanState& state, const std::string& path, std::FILE* err);

} // namespace velmora::cli
