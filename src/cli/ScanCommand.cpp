#include "cli/ScanCommand.h"

#include "cli/CliFind.h"
#include "cli/Json.h"
#include "cli/ScanListing.h"
#include "text/Utf.h"

namespace velmora::cli {

std::optional<ScanOptions> ParseScanArguments(const std::vector<std::string>& args)
{
    ScanOptions options;
    bool haveSource = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            options.Json = true;
        } else if (args[i] == "--check-content") {
            options.CheckContent = true;
        } else if (args[i] == "--only") {
            if (options.Only || i + 1 == args.size()) return std::nullopt;
            options.Only = ParseVerdictFilter(args[++i]);
            if (!options.Only) return std::nullopt;
        } else if (!haveSource && !args[i].starts_with("--")) {
            options.Source = args[i];
            haveSource = true;
        } else {
            return std::nullopt;
        }
    }
    if (!haveSource) return std::nullopt;
    return options;
}

int RunScan(const ScanOptions& options, std::FILE* out, std::FILE* err)
{
    const bool json = options.Json;
    auto opened = OpenVolumeToRead(options.Source, options.Partition, err);
    if (const int* exitCode = std::get_if<int>(&opened)) return *exitCode;
    const CommandVolume& chosen = std::get<CommandVolume>(opened);

    ScanState state;
    const auto found = FindOnVolume(state, chosen, err);
    if (!found) return 2;
    const FindResult& result = *found;

    std::string buffer;
    if (json) {
        buffer += "{\"drive\":";
        AppendJsonString(buffer, state.ScannedVolume.DriveName);
        buffer += ",\"deletedCount\":" + std::to_string(result.Counts.DeletedCount);
        buffer += ",\"lostFolderCount\":" + std::to_string(result.Counts.LostFolderCount);
        const LeftOutCounts& left = result.Counts.LeftOut;
        buffer += ",\"leftOut\":{\"temporary\":" + std::to_string(left.Temporary) +
                  ",\"empty\":" + std::to_string(left.Empty) + ",\"systemName\":" + std::to_string(left.SystemName) +
                  ",\"neverUsed\":" + std::to_string(left.NeverUsed) + "}";
        buffer += ",\"damagedCount\":" + std::to_string(result.Counts.DamagedCount);
        buffer += ",\"files\":[";
    }
    const std::int64_t shown = WriteListedFiles(state, options, buffer, out);
    if (json) {
        buffer += "]";
        if (options.Only) buffer += ",\"shownCount\":" + std::to_string(shown);
        buffer += "}\n";
    } else {
        const LeftOutCounts& left = result.Counts.LeftOut;
        buffer += "Found " + std::to_string(result.Counts.DeletedCount) + " deleted files and " +
                  std::to_string(result.Counts.LostFolderCount) + " folders.\n";
        buffer += "Left out: " + std::to_string(left.Temporary) + " temporary, " + std::to_string(left.Empty) +
                  " empty, " + std::to_string(left.SystemName) + " with a system name, " +
                  std::to_string(left.NeverUsed) + " never used.\n";
        if (result.Counts.DamagedCount > 0)
            buffer += std::to_string(result.Counts.DamagedCount) + " deleted records were damaged and are not listed.\n";
        if (options.Only)
            buffer += "Shown: " + std::to_string(shown) + " of them, the " +
                      (*options.Only == VerdictFilter::Intact ? "intact" : "recoverable") + " ones.\n";
    }
    Flush(buffer, out);
    return std::fflush(out) == 0 ? 0 : 1;
}

} // namespace velmora::cli
