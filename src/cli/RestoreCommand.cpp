/*
 * Carries out a restore from parsed arguments to exit code. The output folder is checked first,
 * then the volume is opened and scanned in one of three ways (deep, from an MFT file, or
 * directly), and the scan's listing in ScanState is turned into a list of items. The engine
 * restores these and returns reports that are read side by side with the items, by index. From
 * them come the lines on err, the optional JSON report and the totals. Anything that leaves the
 * answer incomplete along the way ends in exit code 3.
 */
#include "cli/RestoreCommand.h"

#include "cli/CliScan.h"
#include "cli/DeepScanCommand.h"
#include "cli/Json.h"
#include "cli/MFTFileScan.h"
#include "cli/VerdictText.h"
#include "cli/ProgressLine.h"
#include "cli/ScanCommand.h"
#include "cli/ScanListing.h"
#include "language/RestoreMessages.h"
#include "language/VerdictMessages.h"
#include "platform/MountPoint.h"
#include "recovery/Destination.h"
#include "recovery/FileListRows.h"
#include "recovery/HeadlessHost.h"
#include "recovery/RestoreEngine.h"
#include "recovery/RestoreItems.h"
#include "text/NameCase.h"
#include "text/Utf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace velmora::cli {

namespace {

// The output folder with symbolic links resolved: the engine opens it without following
// one, while the user may well name it through one.
std::optional<std::string> ExistingFolder(const std::string& path)
{
    // realpath allocates the string it returns, so the pointer is given free as its deleter and is
    // released on both ways out. It is null when the path does not exist, which is why it is
    // tested before stat uses it.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    struct stat info {};
    if (!resolved || ::stat(resolved.get(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return std::string(resolved.get());
}

// The report's note on a written file's verdict: nothing for an intact one. An unknown
// verdict is told for the whole restore too (UnjudgedWarning).
std::string VerdictNote(const ItemReport& report)
{
    if (report.Judgement != Verdict::Unknown) return RestoredButText(report);
    return "restored, but whether another file took its clusters before the scan is not known: " +
           VerdictReasonText(report.JudgementReason);
}

// The files whose verdict could not be judged: exact as the scan saw them, which is no
// proof that they are what was deleted.
std::string UnjudgedWarning(const RestoreResult& result)
{
    return "Warning: " + UnjudgedText(result);
}

// Why an item that was never tried was not restored.
std::string NotTriedReason(const ItemReport& report, const RestoreResult& result)
{
    // This serves every outcome other than Exact and Partial, but only NotReached gets the cause
    // of the early end added. For the others the outcome's own text is the reason, and ReportLine
    // appends the system error if there is one.
    std::string reason = OutcomeText(report.Outcome);
    if (report.Outcome == ItemOutcome::NotReached)
        reason += !result.Problem ? ": the restore ended before it"
                                  : ": the restore stopped: " + RestoreProblemText(result.Problem);
    return reason;
}

// "C:\\a\\b.txt" and the rest of one report line: the outcome, why, the output.
std::string ReportLine(const RestoreItem& item, const ItemReport& report, const RestoreResult& result,
                       const std::string& outputFolder)
{
    std::string line = "{\"file\":";
    AppendJsonString(line, ToUtf8(item.Folder + item.Name));
    line += ",\"path\":";
    // The path is kept relative in the report, so the output folder goes in front. An item without
    // a path gets an empty string, not the bare folder.
    AppendJsonString(line, report.Path.empty() ? std::string() : outputFolder + "/" + report.Path);
    // A partial file counts as written: it has a verdict and a list of zero ranges, while its
    // reason starts out empty.
    const bool written = report.Outcome == ItemOutcome::Exact || report.Outcome == ItemOutcome::Partial;
    line += ",\"outcome\":";
    AppendJsonString(line, written ? OutcomeText(report.Outcome) : "not restored");
    line += ",\"reason\":";
    std::string reason = written ? "" : NotTriedReason(report, result);
    if (report.Error) reason += std::string(": ") + std::strerror(report.Error);
    // Ranges are told first to last, both included: offset 4096 with length 512 reads "bytes
    // 4096-4607". The separator is left out when nothing stands before the first range.
    for (const ZeroRange& zeros : report.Zeros) {
        if (!reason.empty()) reason += "; ";
        reason += "bytes " + std::to_string(zeros.Offset) + "-" + std::to_string(zeros.Offset + zeros.Length - 1) +
                  ": " + ZeroReasonText(zeros.Why);
    }
    AppendJsonString(line, reason);
    line += ",\"recoverability\":";
    // With nothing written there is no content to judge, so the key stays in the line with null as
    // its value. Readers of the report find the same keys for each file.
    if (written) {
        line += "{\"verdict\":\"";
        line += VerdictJsonWord(report.Judgement);
        line += "\",\"overwrittenPercent\":" + std::to_string(report.OverwrittenPercent) + ",\"note\":";
        AppendJsonString(line, VerdictNote(report));
        line += '}';
    } else {
        line += "null";
    }
    line += ",\"size\":" + std::to_string(report.Size) + ",\"sha256\":";
    AppendJsonString(line, report.Sha256);
    line += ",\"zeros\":[";
    for (std::size_t i = 0; i < report.Zeros.size(); ++i) {
        if (i) line += ',';
        line += "{\"offset\":" + std::to_string(report.Zeros[i].Offset) +
                ",\"length\":" + std::to_string(report.Zeros[i].Length) + ",\"why\":";
        AppendJsonString(line, ZeroReasonText(report.Zeros[i].Why));
        line += '}';
    }
    // The line break ends the object, so the lines can simply be joined into a report with one
    // object per line.
    line += "]}\n";
    return line;
}

// The output folder the options name, resolved, when it may take the restore; else
// nothing, with the reason on `err`.
std::optional<std::string> OutputFolderFor(const RestoreOptions& options, std::FILE* err)
{
    const auto outputFolder = ExistingFolder(options.OutputFolder);
    if (!outputFolder) {
        std::fprintf(err, "Output folder not found: %s\n", options.OutputFolder.c_str());
        return std::nullopt;
    }
    // The check gets the resolved path, so a folder named through a link is judged by where the
    // link leads.
    if (const auto problem = DestinationProblem(*outputFolder, options.Volume, MountPointOf(options.Volume))) {
        std::fprintf(err, "Refused: %s. Choose a folder on another drive.\n", DestinationRefusalText(*problem).c_str());
        return std::nullopt;
    }
    return outputFolder;
}

// The files to restore, and whether a name asked for is not listed.
struct ItemList {
    std::vector<RestoreItem> Items;
    bool Missing = false;
};

// The files of the folder --folder names: all of them, or those --name names (every
// version of each); nothing, with the reason on `err`, when the scan listed no such folder.
std::optional<ItemList> FolderItems(const ScanState& state, const RestoreOptions& options, std::FILE* err)
{
    // The scan must have run before this: the drive name, the sections and the rows all come from
    // state.
    ItemList found;
    // A folder's files go straight into the output folder.
    RestoreItemList list(FromUtf8(state.ScannedVolume.DriveName), RestoreLayout::Flat);
    std::u16string section = FromUtf8(*options.Folder);
    // "C:\\Users\\Public" becomes "C:\\Users\\Public\\", the form in which the sections are looked
    // up.
    if (section.empty() || section.back() != u'\\') section += u'\\';
    if (!state.Results.HasSection(section)) {
        std::fprintf(err, "Folder not found: %s\n", ToUtf8(section).c_str());
        return std::nullopt;
    }
    const auto rows = FileListRows(state.Results, section);
    // The row number goes along with the item, so rows must be walked by index here and not by
    // value.
    const auto add = [&](std::size_t row) { list.Add(section, rows[row], static_cast<std::int64_t>(row)); };
    if (options.Names.empty())
        for (std::size_t row = 0; row < rows.size(); ++row) add(row);
    // This loop has nothing to do when no names were given, as the one above has then added the
    // whole folder.
    for (const auto& name : options.Names) {
        const std::u16string wanted = FromUtf8(name);
        bool listed = false;
        for (std::size_t row = 0; row < rows.size(); ++row) // every version of the name
            if (NamesEqual(rows[row].Name, wanted)) add(row), listed = true;
        // A name that is not found does not stop the others. It is remembered in Missing, which
        // later rules out exit code 0 even if all the found files are restored exactly.
        if (!listed) {
            std::fprintf(err, "Not found in %s: %s\n", ToUtf8(section).c_str(), name.c_str());
            found.Missing = true;
        }
    }
    found.Items = list.Take();
    return found;
}

// Every listed file, each keeping its folders unless --flat.
ItemList AllItems(const ScanState& state, const RestoreOptions& options)
{
    RestoreItemList list(FromUtf8(state.ScannedVolume.DriveName), options.Flat ? RestoreLayout::Flat : RestoreLayout::KeepFolders);
    for (const auto& section : state.Results.SectionNames()) {
        const auto rows = FileListRows(state.Results, section);
        for (std::size_t row = 0; row < rows.size(); ++row) list.Add(section, rows[row], static_cast<std::int64_t>(row));
    }
    // No single name was asked for on this path, since the parser refuses --name without --folder,
    // so nothing can be missing.
    return {list.Take(), false};
}

// Runs the engine over the items with a gauge on err, and returns its result unchanged for the
// callers to tell.
RestoreResult RestoreWithProgress(ScanState& state, const std::string& outputFolder, const std::vector<RestoreItem>& items,
                                  const RestoreOptions& options, std::FILE* err)
{
    // The line is declared before the host because the host's callback holds a reference to it,
    // and locals are destroyed in reverse order.
    ProgressLine line("Restoring", err);
    HeadlessHost host;
    host.ShowGaugeWith([&](int percent) { line.Show(percent); });
    // The engine's options need the full name: inside velmora::cli the plain one means the
    // command's own struct.
    velmora::RestoreOptions restoreOptions;
    // The SHA-256 is shown only in the report, so hashing is asked for only when there will be
    // one.
    restoreOptions.Hash = options.Report.has_value();
    restoreOptions.Streams = options.Streams;
    RestoreResult result = RestoreFiles(state, host, outputFolder, items, restoreOptions);
    line.Show(100);
    line.Hide();
    return result;
}

// What was said of the items one by one.
struct ItemsTold {
    std::size_t NotReached = 0;
    std::size_t Overwritten = 0; // written, but their verdicts say they are not what was deleted
    std::string Report;          // with --report
};

// A line on `err` for each file that is not restored exactly as what was deleted, and
// the report's lines.
ItemsTold TellItems(const std::vector<RestoreItem>& items, const RestoreResult& result, const RestoreOptions& options,
                    const std::string& outputFolder, std::FILE* err)
{
    ItemsTold told;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The engine's reports must match the items in number and order. Both the name and the
        // verdict told here depend on the shared index.
        const ItemReport& item = result.Reports[i];
        const std::string name = ToUtf8(items[i].Folder + items[i].Name);
        // This is apart from the outcome below: a file can be restored partly and also carry a
        // verdict against it, and then gets both kinds of line.
        if (const std::string but = RestoredButText(item); !but.empty()) {
            ++told.Overwritten;
            std::fprintf(err, "%s: %s\n", name.c_str(), but.c_str());
        }
        // Items not reached are only counted, and TellTotals sums them up in one line. An early
        // stop would otherwise print a line for each remaining file.
        if (item.Outcome == ItemOutcome::NotReached) ++told.NotReached;
        else if (item.Outcome == ItemOutcome::Partial)
            for (const ZeroRange& zeros : item.Zeros)
                std::fprintf(err, "Partial: %s: bytes %lld-%lld are zeros: %s\n", name.c_str(),
                             static_cast<long long>(zeros.Offset), static_cast<long long>(zeros.Offset + zeros.Length - 1),
                             ZeroReasonText(zeros.Why).c_str());
        else if (item.Outcome != ItemOutcome::Exact)
            std::fprintf(err, "Not restored: %s: %s%s%s\n", name.c_str(), OutcomeText(item.Outcome).c_str(),
                         item.Error ? ": " : "", item.Error ? std::strerror(item.Error) : "");
        // The report takes in each item, also the exact ones and those not reached, which get no
        // line of their own on err.
        if (options.Report) told.Report += ReportLine(items[i], item, result, outputFolder);
    }
    return told;
}

// What stopped the restore and what could not be judged, on `err`; the counts on `out`.
void TellTotals(const RestoreResult& result, const ItemsTold& told, const std::string& outputFolder, std::FILE* out,
                std::FILE* err)
{
    // The cause of the stop comes before the number of files it left behind, so that the second
    // line makes sense.
    if (result.Problem) std::fprintf(err, "%s\n", RestoreProblemText(result.Problem).c_str());
    if (told.NotReached > 0) std::fprintf(err, "%zu more files were not restored.\n", told.NotReached);
    if (result.Unjudged > 0) std::fprintf(err, "%s\n", UnjudgedWarning(result).c_str());
    std::fprintf(out, "%d files restored exactly, %d partly, %d not restored, into %s\n", result.Restored,
                 result.Partial, result.NotRestored, outputFolder.c_str());
    if (told.Overwritten > 0)
        std::fprintf(out, "%zu of the restored files were overwritten before the scan, in part or whole, or hold "
                          "other content than their names say.\n", told.Overwritten);
}

bool WriteReport(const std::string& path, const std::string& report, std::FILE* err)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << report;
    // Closing writes out what is still buffered and can fail, for example on a full disk. The
    // stream is therefore tested after it, which also catches a file that could not be opened.
    file.close();
    if (file) return true;
    std::fprintf(err, "Cannot write the report %s\n", path.c_str());
    return false;
}

} // namespace

std::optional<RestoreOptions> ParseRestoreArguments(const std::vector<std::string>& args)
{
    RestoreOptions options;
    bool haveVolume = false, haveOutput = false, haveListing = false;
    // args[0] is the command word, so reading starts at 1.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue =
            arg == "--out" || arg == "--folder" || arg == "--name" || arg == "--report" || arg == "--mft";
        // This one test covers the options with a value, so each branch can take args[++i] without
        // running past the end. The value is taken as it stands: after "--out", even "--flat" is a
        // folder name.
        if (takesValue && i + 1 == args.size()) return std::nullopt;
        if (arg == "--out") {
            if (haveOutput) return std::nullopt;
            options.OutputFolder = args[++i];
            haveOutput = true;
        } else if (arg == "--folder") {
            if (options.Folder) return std::nullopt;
            options.Folder = args[++i];
        } else if (arg == "--name") {
            options.Names.push_back(args[++i]);
        } else if (arg == "--report") {
            if (options.Report) return std::nullopt;
            options.Report = args[++i];
        } else if (arg == "--mft") {
            if (options.MFTFile) return std::nullopt;
            options.MFTFile = args[++i];
        } else if (const auto listing = ListedFilesFlag(arg)) {
            // The listing flags exclude each other, and giving one twice is refused as well.
            if (haveListing) return std::nullopt;
            options.Listing = *listing;
            haveListing = true;
        } else if (arg == "--deep") {
            options.Deep = true;
        } else if (arg == "--filesystem") {
            // The number is read by the same function as for scan, which moves i onto it so that
            // the loop goes on behind it.
            if (!TakeFileSystemNumber(args, i, options.FileSystem)) return std::nullopt;
        } else if (arg == "--flat") {
            options.Flat = true;
        } else if (arg == "--streams") {
            options.Streams = true;
        } else if (arg.rfind("--", 0) == 0 || haveVolume) {
            // An unknown option lands here, and so does a second plain argument once the volume is
            // known.
            return std::nullopt;
        } else {
            options.Volume = arg;
            haveVolume = true;
        }
    }
    // A missing volume passes when --mft is given, so that RunRestore can explain why the MFT file
    // alone is not enough.
    if ((!haveVolume && !options.MFTFile) || !haveOutput || (!options.Names.empty() && !options.Folder))
        return std::nullopt;
    // Checked after the loop, so the order of the options does not matter: "--filesystem 2 --deep"
    // is as good as the reverse.
    if ((options.Deep && options.MFTFile) || (options.FileSystem && !options.Deep)) return std::nullopt;
    // An explicit --all or --existing is kept, because haveListing records that one was given.
    if (options.Deep && !haveListing) options.Listing = ListedFiles::All;
    return options;
}

int RunRestore(const RestoreOptions& options, std::FILE* out, std::FILE* err)
{
    if (options.Volume.empty()) {
        std::fputs("Refused: an MFT file holds the files' records, not their data: name the volume (or the disk, with "
                   "--partition) the MFT came from after it.\n",
                   err);
        return 64;
    }
    // The destination comes before the volume is opened, so a wrong folder is reported without
    // waiting for a scan.
    const auto outputFolder = OutputFolderFor(options, err);
    if (!outputFolder) return 2;

    auto opened = options.Deep ? OpenDeepScanVolume(options.Volume, options.Partition, err)
                               : OpenVolumeToRead(options.Volume, options.Partition, err);
    // Opening yields either a volume or the exit code to end with, its message already on err. The
    // reference below points into opened, which has to live until the scan is done.
    if (const int* exitCode = std::get_if<int>(&opened)) return *exitCode;
    const CommandVolume& chosen = std::get<CommandVolume>(opened);

    ScanState state;
    state.Listing = options.Listing;
    bool fileCut = false;
    if (options.Deep) {
        const auto scanned = DeepScanVolume(state, chosen, options.FileSystem, err);
        if (const int* exitCode = std::get_if<int>(&scanned)) return *exitCode;
        // Records in the bytes the read left out may be files asked for.
        fileCut = std::get<DeepScanOutcome>(scanned).Partial();
    } else if (options.MFTFile) {
        const auto scanned = ScanMFTFile(state, *options.MFTFile, &chosen, err);
        if (!scanned) return 2;
        fileCut = scanned->FileCut;
    } else if (!ScanOnVolume(state, chosen, err)) {
        return 2;
    }
    // Only FolderItems can come back empty-handed, when the folder is not in the listing. That is
    // exit code 3, as the volume itself was read.
    const std::optional<ItemList> list = options.Folder ? FolderItems(state, options, err) : AllItems(state, options);
    if (!list) return 3;

    const RestoreResult result = RestoreWithProgress(state, *outputFolder, list->Items, options, err);
    const ItemsTold told = TellItems(list->Items, result, options, *outputFolder, err);
    TellTotals(result, told, *outputFolder, out, err);
    // A report that cannot be written does not undo the restore, but it does turn the exit code
    // into 3.
    const bool reportWritten = !options.Report || WriteReport(*options.Report, told.Report, err);

    // A scan that left part of the MFT out (stderr said so) may have missed files asked for.
    const bool wholeListing = !fileCut && !state.MFT.WasCut() && state.MFT.Unreadable.Empty();
    // Each condition can spoil the result alone. With 5 items of which 4 are exact and 1 is
    // partial, Restored is 4 and the code is 3. An empty list compares 0 with 0 and passes if the
    // listing was whole.
    const bool allExact = !list->Missing && wholeListing && !result.WriteFailed && reportWritten && told.Overwritten == 0 &&
                          result.Unjudged == 0 && static_cast<std::size_t>(result.Restored) == list->Items.size();
    // The totals may still sit in the stream's buffer, so output that fails is noticed only here.
    if (std::fflush(out) != 0) return 3;
    return allExact ? 0 : 3;
}

} // namespace velmora::cli
