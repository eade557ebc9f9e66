#pragma once

#include "cli/CommandVolume.h"
#include "scan/DeepScan.h"
#include "scan/VolumeScan.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::cli {

// What the deep scan read and found, and the scan of the file system it lists.
struct DeepScanOutcome {
    ScanResult Result;
    std::vector<FoundFileSystem> FileSystems;
    std::size_t Listed = 0; // of FileSystems
    std::uint64_t SearchedBytes = 0;
    std::uint64_t BytesDone = 0;
    std::vector<UnreadRange> Unread; // bytes of the searched volume or disk
    bool Stopped = false;            // Ctrl-C ended the read
    bool OutOfMemory = false;        // memory ended the read
    // Records may be missing from the listing: the read did not cover every byte.
    bool Partial() const { return Stopped || OutOfMemory || !Unread.empty(); }
};

// The volume the deep scan reads: as every command picks it (OpenVolumeToRead), except
// that partition 0 is the whole source whatever its table says, for the file systems no
// table lists any more.
std::variant<CommandVolume, int> OpenDeepScanVolume(const std::string& path, std::optional<int> partition,
                                                    std::FILE* err);

// The deep scan of the chosen volume (or of the whole source, when no volume could be
// placed in it): every FILE record on it harvested, grouped into file systems, each named
// on `err`, and the likeliest one (or number `fileSystem`, from 1) scanned as a volume is.
// Progress (bytes, speed, time left) goes to `err` when it is a terminal; Ctrl-C stops the
// read and keeps what was found. When no file system is found, or `fileSystem` names none,
// the reason goes to `err` and the exit code comes back.
std::variant<DeepScanOutcome, int> DeepScanVolume(ScanState& state, const CommandVolume& chosen,
                                                  std::optional<std::size_t> fileSystem, std::FILE* err);

// The JSON members of the deep scan, each after a comma: "fileSystems", "fileSystem" (the
// listed one's number), "searchedBytes", "unreadBytes" and "partial".
void AppendDeepScanJson(std::string& buffer, const DeepScanOutcome& deep);

// The JSON word for why bytes could not be read.
std::string_view UnreadableWord(UnreadableWhy why);

// "Try: velmora-cli scan SOURCE --deep", with the partition the volume was picked as.
std::string DeepScanSuggestion(const CommandVolume& chosen);

} // namespace velmora::cli
