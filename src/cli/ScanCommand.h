#pragma once

#include "cli/ScanListing.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

struct ScanOptions : ListingOptions {
    std::string Source;
    std::optional<int> Partition;
};

// Reads the arguments after "scan" (the partition already taken out); nothing when they
// are malformed.
std::optional<ScanOptions> ParseScanArguments(const std::vector<std::string>& args);

// `velmora-cli scan SOURCE [--partition N] [--all | --existing] [--json]
// [--only intact|recoverable] [--check-content]`: the deleted files of the volume (or the
// existing ones, or both) in store order, one line each (folder, name, size, created,
// recoverability and, past the default, "existing" or "deleted", TAB-separated) and the
// closing count lines, or one JSON object. Returns the process exit code.
int RunScan(const ScanOptions& options, std::FILE* out, std::FILE* err);

} // namespace velmora::cli
