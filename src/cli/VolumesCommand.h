#pragma once

#include <cstdio>
#include <string>

namespace velmora::cli {

// `velmora-cli volumes SOURCE [--json]`: what the source is and the volumes it holds.
// Returns the exit code: 0, or 2 when the source cannot be read.
int RunVolumes(const std::string& sourcePath, bool json, std::FILE* out, std::FILE* err);

} // namespace velmora::cli
