#include "cli/ScanCommand.h"

#include "cli/CliFind.h"
#include "cli/Json.h"
#include "scan/FileVerdict.h"
#include "scan/LoadedRecords.h"
#include "scan/RecordName.h"
#include "scan/ResultEntry.h"
#include "text/Utf.h"
#include "volume/StreamLayout.h"

#include <charconv>

namespace velmora::cli {

namespace {

constexpr std::size_t FlushAt = 1 << 20;

void AppendNumber(std::string& buffer, std::int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    buffer.append(digits, end);
}

// The file's named data streams as a JSON array of names and sizes.
void AppendStreamsJson(std::string& buffer, std::span<const std::byte> record)
{
    buffer += '[';
    bool first = true;
    for (const NamedStream& stream : NamedStreams(record)) {
        if (!first) buffer += ',';
        first = false;
        buffer += "{\"name\":";
        AppendJsonString(buffer, ToUtf8(stream.Name));
        buffer += ",\"size\":";
        AppendNumber(buffer, stream.Size);
        buffer += '}';
    }
    buffer += ']';
}

void Flush(std::string& buffer, std::FILE* out)
{
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    buffer.clear();
}

} // namespace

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

    const auto recordSize = std::max<std::int64_t>(state.MFT.MFTRecordSize, 1);
    VerdictOptions verdictOptions;
    verdictOptions.WithOwners = json;
    verdictOptions.Content = options.CheckContent ? &ThreadContentChecker() : nullptr;
    const OwnerName ownerName = [&state](std::uint64_t record) { return ToUtf8(RecordName(state.MFT, record)); };
    std::int64_t shown = 0;
    std::string buffer;
    buffer.reserve(FlushAt + 4096);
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
    bool first = true;
    std::string name;
    std::string folderJson;
    for (const auto& section : state.Results.SectionNames()) {
        const std::string folder = ToUtf8(section);
        // A folder holds many files: its JSON text is made once.
        folderJson.clear();
        if (json) AppendJsonString(folderJson, folder);
        state.Results.ForEachLine(section, [&](std::u16string_view key, std::string_view value) {
            const auto entry = ParseEntryValue(value);
            name = ToUtf8(key);
            Recoverability judged;
            judged.reason = "the results line holds no record";
            if (entry) judged = JudgeListedFile(state, entry->RecordOffset, name, verdictOptions);
            if (options.Only && !Keeps(*options.Only, judged.verdict)) return;
            ++shown;
            if (json) {
                if (!first) buffer += ',';
                buffer += "{\"folder\":";
                buffer += folderJson;
                buffer += ",\"name\":";
                AppendJsonString(buffer, name);
                if (entry) {
                    buffer += ",\"recordOffset\":";
                    AppendNumber(buffer, entry->RecordOffset);
                    buffer += ",\"record\":";
                    AppendNumber(buffer, entry->RecordOffset / recordSize);
                    buffer += ",\"size\":";
                    AppendNumber(buffer, entry->Size);
                }
                buffer += ",\"created\":";
                if (entry && !entry->DateTime.empty()) {
                    // ISO 8601: the blank between date and time becomes "T".
                    const std::size_t start = buffer.size();
                    AppendJsonString(buffer, entry->DateTime);
                    if (auto blank = buffer.find(' ', start); blank != std::string::npos) buffer[blank] = 'T';
                } else {
                    buffer += "null";
                }
                buffer += ",\"recoverability\":";
                AppendRecoverabilityJson(buffer, judged, ownerName);
                buffer += judged.encrypted ? ",\"encrypted\":true" : ",\"encrypted\":false";
                buffer += ",\"streams\":";
                const bool atRecord = entry && entry->RecordOffset >= 0 && entry->RecordOffset % recordSize == 0;
                AppendStreamsJson(buffer, atRecord ? LoadedRecord(state.MFT, static_cast<std::uint64_t>(entry->RecordOffset / recordSize))
                                                   : std::span<const std::byte>());
                buffer += '}';
            } else {
                buffer += folder;
                buffer += '\t';
                buffer += name;
                buffer += '\t';
                if (entry) {
                    AppendNumber(buffer, entry->Size);
                    buffer += '\t';
                    buffer += entry->DateTime;
                } else {
                    buffer += '\t';
                    buffer += value;
                }
                buffer += '\t';
                buffer += VerdictColumn(judged);
                buffer += '\n';
            }
            first = false;
            if (buffer.size() >= FlushAt) Flush(buffer, out);
        });
    }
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
