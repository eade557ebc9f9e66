#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

// One file of `velmora-cli scan --json`.
struct ListedFile {
    std::string folder; // C:\a\b\ (UTF-8)
    std::string name;
    std::int64_t record = -1;
    std::int64_t size = -1;
};

struct ScanListing {
    std::int64_t deletedCount = 0;
    std::int64_t lostFolderCount = 0;
    std::int64_t damagedCount = 0;
    std::vector<ListedFile> files;
};

// Reads the JSON object `scan --json` prints; nothing (with `error` set) when it is not
// one: ill-formed JSON, a missing field, a field of the wrong kind, text after it.
std::optional<ScanListing> ParseScanListing(const std::string& json, std::string& error);

} // namespace velmora::test
