#pragma once

#include "cli/VerdictText.h"
#include "scan/ScanState.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::cli {

struct ListingOptions {
    bool Json = false;
    std::optional<VerdictFilter> Only; // list only the files this filter keeps
    bool CheckContent = false;         // read each file's first bytes to check its type
    // Which files the scan lists; past the default each file says whether it exists.
    ListedFiles Listing = ListedFiles::Deleted;
};

// What "--all", "--existing" or "--deleted" asks the scan to list; nothing for any other
// argument.
std::optional<ListedFiles> ListedFilesFlag(std::string_view arg);

// Writes every listed file of the scan to `out`, in store order, with its verdict: one
// TAB-separated line each, or the JSON objects of the "files" array, comma-separated.
// The verdicts are judged by two threads, which share each batch of files, and
// written in order. Returns how many files the filter kept.
std::int64_t WriteListedFiles(const ScanState& state, const ListingOptions& options, std::string& buffer,
                              std::FILE* out);

// Writes `buffer` to `out` and empties it.
void Flush(std::string& buffer, std::FILE* out);

} // namespace velmora::cli
