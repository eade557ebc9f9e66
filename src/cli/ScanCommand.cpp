/*
 * Parses the scan command's arguments and runs the scan, then writes its listing as JSON or text.
 * Three kinds of scan (deep, from an MFT file, or of a volume) leave their files in one ScanState
 * and their counts in one ScanResult, so the output code below them is shared. The output grows in
 * a single buffer: the JSON head goes in first, WriteListedFiles follows, and the closing part or
 * the text summary comes last. The exit code tells a full listing from a partial one.
 */
#include "cli/ScanCommand.h"

#include "cli/CliScan.h"
#include "cli/DeepScanCommand.h"
#include "cli/Json.h"
#include "cli/MFTFileScan.h"
#include "cli/ScanListing.h"
#include "language/Messages.h"
#include "text/Decimal.h"
#include "text/Utf.h"

namespace velmora::cli {

namespace {

// The stretches of the MFT that could not be read: records and the volume's bytes, both
// first to last.
void AppendUnreadableJson(std::string& buffer, const UnreadableRecords& unreadable)
{
    buffer += ",\"unreadableCount\":" + std::to_string(unreadable.Count()) + ",\"unreadable\":[";
    bool first = true;
    for (const UnreadableStretch& stretch : unreadable.Stretches()) {
        if (!first) buffer += ',';
        first = false;
        // The ends of a stretch lie one past its last record and byte, so 1 is taken off: records
        // 8 up to an end of 12 are written as 8 to 11.
        buffer += "{\"firstRecord\":" + std::to_string(stretch.FirstRecord) +
                  ",\"lastRecord\":" + std::to_string(stretch.EndRecord - 1) +
                  ",\"firstByte\":" + std::to_string(static_cast<std::int64_t>(stretch.VolumeBegin)) +
                  ",\"lastByte\":" + std::to_string(static_cast<std::int64_t>(stretch.VolumeEnd - 1)) +
                  ",\"reason\":\"";
        buffer += UnreadableWord(stretch.Why);
        buffer += "\"}";
    }
    buffer += ']';
}

// "Found 3 deleted files and 2 folders.", with the existing files when they are listed.
std::string FoundLine(const ScanCounts& counts, ListedFiles listing)
{
    // DeletedCount takes in the existing files as well. With 10 counted and 4 of them existing,
    // the line for a listing of both reads "Found 6 deleted files, 4 existing files and ...".
    const std::int32_t deleted = counts.DeletedCount - counts.ExistingCount;
    std::string line = "Found ";
    if (ListsDeleted(listing)) line += std::to_string(deleted) + " deleted files" + (ListsExisting(listing) ? ", " : " and ");
    if (ListsExisting(listing)) line += std::to_string(counts.ExistingCount) + " existing files and ";
    return line + std::to_string(counts.LostFolderCount) + " folders.\n";
}

} // namespace

// Reads the number after --filesystem for both scan and restore. On success i stands on the
// number, so the caller's loop steps past it; on failure i and number are unchanged.
bool TakeFileSystemNumber(const std::vector<std::string>& args, std::size_t& i, std::optional<std::size_t>& number)
{
    // A number already set means the option was given twice.
    if (number || i + 1 == args.size()) return false;
    const auto value = ParseDecimal<std::size_t>(args[i + 1]);
    // File systems are counted from 1, so 0 is refused like text that is no number.
    if (!value || *value == 0) return false;
    number = *value;
    ++i;
    return true;
}

std::optional<ScanOptions> ParseScanArguments(const std::vector<std::string>& args)
{
    ScanOptions options;
    bool haveSource = false, haveListing = false;
    // Unlike restore's parser, this one starts at index 0, so the command word must already be
    // gone from args.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (const auto listing = ListedFilesFlag(args[i])) {
            if (haveListing) return std::nullopt;
            options.Listing = *listing;
            haveListing = true;
        } else if (args[i] == "--json") {
            options.Json = true;
        } else if (args[i] == "--deep") {
            options.Deep = true;
        } else if (args[i] == "--filesystem") {
            if (!TakeFileSystemNumber(args, i, options.FileSystem)) return std::nullopt;
        } else if (args[i] == "--check-content") {
            options.CheckContent = true;
        } else if (args[i] == "--mft") {
            if (options.MFTFile || i + 1 == args.size()) return std::nullopt;
            options.MFTFile = args[++i];
        } else if (args[i] == "--only") {
            if (options.Only || i + 1 == args.size()) return std::nullopt;
            options.Only = ParseVerdictFilter(args[++i]);
            // A word that is no known filter makes the whole command invalid; it does not fall
            // back to an unfiltered listing.
            if (!options.Only) return std::nullopt;
        } else if (!haveSource && !args[i].starts_with("--")) {
            options.Source = args[i];
            haveSource = true;
        } else {
            return std::nullopt;
        }
    }
    // Either one is enough: a volume to scan, or an MFT file, whose listing then goes without the
    // files' data.
    if (!haveSource && !options.MFTFile) return std::nullopt;
    // The deep scan reads a volume, not an extracted MFT; a file system is picked from its read.
    if ((options.Deep && options.MFTFile) || (options.FileSystem && !options.Deep)) return std::nullopt;
    // What a damaged volume's user wants back is mostly not deleted.
    if (options.Deep && !haveListing) options.Listing = ListedFiles::All;
    return options;
}

int RunScan(const ScanOptions& options, std::FILE* out, std::FILE* err)
{
    const bool json = options.Json;
    // The partition could only apply to a source, and an MFT file has none of its own. Refusing
    // keeps the option from being silently ignored.
    if (options.MFTFile && options.Source.empty() && options.Partition) {
        std::fputs("--partition picks a volume of SOURCE: name the source after the MFT file\n", err);
        return 64;
    }
    // Stays empty only for an MFT file without a source. The deep and plain scans below use it
    // unchecked, relying on the parser to have demanded a source for them.
    std::optional<CommandVolume> chosen;
    if (!options.Source.empty()) {
        auto opened = options.Deep ? OpenDeepScanVolume(options.Source, options.Partition, err)
                                   : OpenVolumeToRead(options.Source, options.Partition, err);
        if (const int* exitCode = std::get_if<int>(&opened)) return *exitCode;
        chosen = std::get<CommandVolume>(std::move(opened));
    }

    ScanState state;
    state.Listing = options.Listing;
    bool fileCut = false;
    std::optional<ScanResult> found;
    std::optional<DeepScanOutcome> deep;
    if (options.Deep) {
        auto scanned = DeepScanVolume(state, *chosen, options.FileSystem, err);
        if (const int* exitCode = std::get_if<int>(&scanned)) return *exitCode;
        deep = std::get<DeepScanOutcome>(std::move(scanned));
        // The result is copied out, since deep is needed again for its JSON part and for Partial.
        found = deep->Result;
    } else if (options.MFTFile) {
        if (auto scanned = ScanMFTFile(state, *options.MFTFile, chosen ? &*chosen : nullptr, err)) {
            found = scanned->Result;
            fileCut = scanned->FileCut;
        }
    } else {
        found = ScanOnVolume(state, *chosen, err);
    }
    // The scans that return nothing end here; a deep scan that fails has already returned its own
    // exit code.
    if (!found) return 2;
    const ScanResult& result = *found;

    std::string buffer;
    if (json) {
        buffer += "{\"drive\":";
        AppendJsonString(buffer, state.ScannedVolume.DriveName);
        // When only deleted files are listed the total is theirs and is written as it is.
        // Otherwise the existing files are taken out and get a key of their own.
        if (options.Listing == ListedFiles::Deleted) {
            buffer += ",\"deletedCount\":" + std::to_string(result.Counts.DeletedCount);
        } else {
            buffer += ",\"deletedCount\":" + std::to_string(result.Counts.DeletedCount - result.Counts.ExistingCount);
            buffer += ",\"existingCount\":" + std::to_string(result.Counts.ExistingCount);
        }
        buffer += ",\"lostFolderCount\":" + std::to_string(result.Counts.LostFolderCount);
        const LeftOutCounts& left = result.Counts.LeftOut;
        buffer += ",\"leftOut\":{\"temporary\":" + std::to_string(left.Temporary) +
                  ",\"empty\":" + std::to_string(left.Empty) + ",\"systemName\":" + std::to_string(left.SystemName) +
                  ",\"neverUsed\":" + std::to_string(left.NeverUsed) + "}";
        buffer += ",\"damagedCount\":" + std::to_string(result.Counts.DamagedCount);
        AppendUnreadableJson(buffer, state.MFT.Unreadable);
        if (deep) AppendDeepScanJson(buffer, *deep);
        buffer += ",\"files\":[";
    }
    // In JSON the buffer must end with the opened "files" array at this point, as the entries go
    // straight in behind it. The summary text, in contrast, follows the listing.
    const std::int64_t shown = WriteListedFiles(state, options, buffer, out);
    if (json) {
        buffer += "]";
        // The number shown is known only after the files are written, so this key comes behind the
        // array. Without --only it is left out.
        if (options.Only) buffer += ",\"shownCount\":" + std::to_string(shown);
        buffer += "}\n";
    } else {
        const LeftOutCounts& left = result.Counts.LeftOut;
        buffer += FoundLine(result.Counts, options.Listing);
        buffer += "Left out: " + std::to_string(left.Temporary) + " temporary, " + std::to_string(left.Empty) +
                  " empty, " + std::to_string(left.SystemName) + " with a system name, " +
                  std::to_string(left.NeverUsed) + " never used.\n";
        if (result.Counts.DamagedCount > 0)
            buffer += std::to_string(result.Counts.DamagedCount) +
                      (options.Listing == ListedFiles::Deleted ? " deleted records" : " records") +
                      " were damaged and are not listed.\n";
        // Only the text output carries these notes. The JSON has the unreadable stretches as data
        // instead.
        for (const std::string& note : MFTLoadNotes(state.MFT)) buffer += note + "\n";
        if (deep && deep->Partial()) buffer += "The read of the volume did not cover every byte: the listing is partial.\n";
        if (options.Only)
            buffer += "Shown: " + std::to_string(shown) + " of them, the " +
                      (*options.Only == VerdictFilter::Intact ? "intact" : "recoverable") + " ones.\n";
    }
    Flush(buffer, out);
    // Failed output gives 1, ahead of the test for a partial listing: a reader who did not get the
    // text should not be told about its completeness.
    if (std::fflush(out) != 0) return 1;
    // A listing that leaves part of the MFT out, cut or unread, is no full answer.
    return fileCut || state.MFT.WasCut() || !state.MFT.Unreadable.Empty() || (deep && deep->Partial()) ? 3 : 0;
}

} // namespace velmora::cli
