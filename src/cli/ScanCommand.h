#pragma once

#include <cstdio>
#include <string>

namespace velmora::cli {

// `velmora-cli scan VOLUME [--json]`: the deleted files of VOLUME in store order, one
// line each (folder, name, size, created, TAB-separated) and the closing count line,
// or one JSON object. Returns the process exit code.
int RunScan(const std::string& volumePath, bool json, std::FILE* out, std::FILE* err);

} // namespace velmora::cli
