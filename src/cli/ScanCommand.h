#pragma once

#include "cli/ScanListing.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

struct ScanOptions : ListingOptions {
    std::string Source; // empty with MFTFile: no volume to read the data from
    std::optional<int> Partition;
    std::optional<std::string> MFTFile; // --mft FILE: scan an extracted $MFT
    // --deep: the FILE records harvested from the whole volume (or disk), deleted and
    // existing files listed unless --deleted or --existing narrows it; --filesystem K
    // lists another file system the read found than the likeliest.
    bool Deep = false;
    std::optional<std::size_t> FileSystem;
};

// Reads "--filesystem K" at args[i] (K from 1), moving i past K; false when it is
// malformed or given twice.
bool TakeFileSystemNumber(const std::vector<std::string>& args, std::size_t& i, std::optional<std::size_t>& number);

// Reads the arguments after "scan" (the partition already taken out); nothing when they
// are malformed.
std::optional<ScanOptions> ParseScanArguments(const std::vector<std::string>& args);

// `velmora-cli scan SOURCE [--partition N] [--deep [--filesystem K]] [--deleted | --all |
// --existing] [--json] [--only intact|recoverable] [--check-content]`: the deleted files of the volume (or the
// existing ones, or both) in store order, one line each (folder, name, size, created,
// recoverability and, past the default, "existing" or "deleted", TAB-separated) and the
// closing count lines, or one JSON object. With `--mft FILE [SOURCE]` the records come from
// FILE, an extracted $MFT, and the data from SOURCE's volume when it is named; with --deep
// from the records a read of the whole volume found (DeepScanVolume). Returns the process
// exit code.
int RunScan(const ScanOptions& options, std::FILE* out, std::FILE* err);

} // namespace velmora::cli
