#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace velmora::cli {

// `velmora-cli scan SOURCE [--partition N] [--json]`: the deleted files of the volume in store order, one
// line each (folder, name, size, created, TAB-separated) and the closing count line,
// or one JSON object. Returns the process exit code.
int RunScan(const std::string& sourcePath, std::optional<int> partition, bool json, std::FILE* out, std::FILE* err);

} // namespace velmora::cli
