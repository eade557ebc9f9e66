/*
 * Renders the volumes of an opened source, as a TAB-separated table or as one JSON object. Both
 * walk source.Volumes in its stored order and share the file system wording, but the table folds
 * how a volume was found into its type column, where the JSON gives it keys of its own. Neither
 * writes anything out: the caller gets the finished string.
 */
#include "cli/VolumeListText.h"

#include "cli/Json.h"
#include "language/SourceMessages.h"

namespace velmora::cli {

namespace {

std::string_view SchemeText(PartitionScheme scheme)
{
    switch (scheme) {
    case PartitionScheme::MBR: return "MBR";
    case PartitionScheme::GPT: return "GPT";
    // Shares the return below, so a source without a table reads "none".
    case PartitionScheme::None: break;
    }
    return "none";
}

std::string_view HowFoundText(VolumeFind how)
{
    switch (how) {
    case VolumeFind::BootSectorAndBackup: return "boot sector and backup";
    case VolumeFind::BootSectorOnly: return "boot sector only";
    case VolumeFind::BackupOnly: return "backup boot sector only";
    }
    return {};
}

// The type column: the table's partition type, or how a volume no table lists was found.
std::string TypeText(const SourceVolume& volume)
{
    // A volume from the table keeps the table's own type. One found by search through its backup
    // alone, with Overlaps at 2, reads "found by search (backup boot sector only; overlaps 2)"; at
    // 0 the part from the semicolon on is left out.
    if (!volume.FoundBySearch) return volume.PartitionType;
    std::string text = "found by search (" + std::string(HowFoundText(volume.HowFound));
    if (volume.Overlaps > 0) text += "; overlaps " + std::to_string(volume.Overlaps);
    return text + ")";
}

} // namespace

std::string VolumeListText(const Source& source)
{
    std::string text = "Partition\tStart\tSize\tType\tFileSystem\tLabel\tName\n";
    for (const SourceVolume& volume : source.Volumes) {
        // The fields must stay in the order of the heading above, which is the only thing that
        // names them.
        text += std::to_string(volume.PartitionNumber) + '\t' + std::to_string(volume.StartByte) + '\t' +
                std::to_string(volume.SizeBytes) + '\t' + TypeText(volume) + '\t' + FileSystemText(volume) + '\t' +
                LabelText(volume) + '\t' + volume.PartitionName + '\n';
    }
    return text;
}

std::string VolumeListJson(const Source& source)
{
    std::string json = "{\"source\":";
    AppendJsonString(json, source.Path);
    json += ",\"format\":";
    AppendJsonString(json, FormatName(source.Format));
    json += ",\"size\":" + std::to_string(source.SizeBytes);
    json += ",\"partitionTable\":";
    AppendJsonString(json, SchemeText(source.Table.Scheme));
    json += ",\"problems\":[";
    for (std::size_t i = 0; i < source.Table.Problems.size(); ++i) {
        if (i > 0) json += ',';
        AppendJsonString(json, TableProblemText(source.Table.Problems[i]));
    }
    json += "],\"volumes\":[";
    for (std::size_t i = 0; i < source.Volumes.size(); ++i) {
        const SourceVolume& volume = source.Volumes[i];
        if (i > 0) json += ',';
        json += "{\"partition\":" + std::to_string(volume.PartitionNumber);
        json += ",\"start\":" + std::to_string(volume.StartByte);
        json += ",\"size\":" + std::to_string(volume.SizeBytes);
        json += ",\"type\":";
        // The bare partition type, not TypeText: how a searched volume was found follows in
        // separate keys below.
        AppendJsonString(json, volume.PartitionType);
        json += ",\"name\":";
        AppendJsonString(json, volume.PartitionName);
        json += ",\"fileSystem\":";
        AppendJsonString(json, FileSystemText(volume));
        json += ",\"label\":";
        AppendJsonString(json, volume.Label);
        json += ",\"secondSignature\":";
        AppendJsonString(json, volume.SecondSignature);
        // These three keys appear only for a volume found by search, so a reader must take a
        // missing "foundBySearch" as false.
        if (volume.FoundBySearch) {
            json += ",\"foundBySearch\":true,\"howFound\":";
            AppendJsonString(json, HowFoundText(volume.HowFound));
            json += ",\"overlaps\":" + std::to_string(volume.Overlaps);
        }
        json += '}';
    }
    json += "]}\n";
    return json;
}

} // namespace velmora::cli
