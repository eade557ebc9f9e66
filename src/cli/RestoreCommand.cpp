#include "cli/RestoreCommand.h"

#include "cli/CliFind.h"
#include "cli/ProgressLine.h"
#include "recovery/FileListRows.h"
#include "recovery/RestoreEngine.h"
#include "text/NameCase.h"
#include "text/Utf.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace velmora::cli {

namespace {

// The restore's host on a terminal: a progress line.
class CliRestoreHost final : public RestoreHost {
public:
    explicit CliRestoreHost(std::FILE* err) : progress_("Restoring", err) {}

    void SetGauge(int percent) override { progress_.Show(percent); }
    void HideGauge() { progress_.Hide(); }

private:
    ProgressLine progress_;
};

// The output folder with symbolic links resolved: the engine opens it without following
// one, while the user may well name it through one.
std::optional<std::string> ExistingFolder(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    struct stat info {};
    if (!resolved || ::stat(resolved.get(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return std::string(resolved.get());
}

// C:\Users\Public\ -> {"Users", "Public"}: the folders below the drive's root.
std::vector<std::u16string> FolderComponents(std::u16string_view section, std::u16string_view drive)
{
    if (section.substr(0, drive.size()) == drive && section.substr(drive.size(), 1) == u"\\")
        section.remove_prefix(drive.size() + 1);
    std::vector<std::u16string> components;
    while (!section.empty()) {
        const auto slash = section.find(u'\\');
        if (slash != 0) components.emplace_back(section.substr(0, slash));
        if (slash == std::u16string_view::npos) break;
        section.remove_prefix(slash + 1);
    }
    return components;
}

std::string_view OutcomeText(ItemOutcome outcome)
{
    switch (outcome) {
    case ItemOutcome::NoEntry: return "the scan left no record of it";
    case ItemOutcome::NoName: return "no file could be created for it";
    case ItemOutcome::Unreadable: return "its record lies outside the loaded Master File Table";
    case ItemOutcome::NoData: return "its record holds no data to restore";
    case ItemOutcome::Stopped: return "stopped";
    case ItemOutcome::WriteFailed: return "writing it failed";
    case ItemOutcome::NotReached: return "not reached";
    case ItemOutcome::Restored: break;
    }
    return "";
}

} // namespace

std::optional<RestoreOptions> ParseRestoreArguments(const std::vector<std::string>& args)
{
    RestoreOptions options;
    bool haveVolume = false, haveOutput = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--out" || arg == "--folder" || arg == "--name";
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
        } else if (arg.rfind("--", 0) == 0 || haveVolume) {
            return std::nullopt;
        } else {
            options.Volume = arg;
            haveVolume = true;
        }
    }
    if (!haveVolume || !haveOutput || (!options.Names.empty() && !options.Folder)) return std::nullopt;
    return options;
}

int RunRestore(const RestoreOptions& options, std::FILE* out, std::FILE* err)
{
    const auto outputFolder = ExistingFolder(options.OutputFolder);
    if (!outputFolder) {
        std::fprintf(err, "Output folder not found: %s\n", options.OutputFolder.c_str());
        return 2;
    }

    ScanState state;
    if (!FindOnVolume(state, options.Volume, err)) return 2;

    bool missing = false;
    std::vector<RestoreItem> items;
    if (options.Folder) {
        std::u16string section = FromUtf8(*options.Folder);
        if (section.empty() || section.back() != u'\\') section += u'\\';
        if (!state.Results.HasSection(section)) {
            std::fprintf(err, "Folder not found: %s\n", ToUtf8(section).c_str());
            return 1;
        }
        const auto rows = FileListRows(state.Results, section);
        const auto add = [&](std::size_t row) {
            items.push_back({section, rows[row].Name, static_cast<std::int64_t>(row), {}});
        };
        if (options.Names.empty())
            for (std::size_t row = 0; row < rows.size(); ++row) add(row);
        for (const auto& name : options.Names) {
            const std::u16string wanted = FromUtf8(name);
            std::size_t row = 0;
            while (row < rows.size() && !NamesEqual(rows[row].Name, wanted)) ++row;
            if (row < rows.size()) {
                add(row);
            } else {
                std::fprintf(err, "Not found in %s: %s\n", ToUtf8(section).c_str(), name.c_str());
                missing = true;
            }
        }
    } else {
        const std::u16string drive = FromUtf8(state.ScannedVolume.DriveName);
        for (const auto& section : state.Results.SectionNames()) {
            const auto folders = FolderComponents(section, drive);
            const auto rows = FileListRows(state.Results, section);
            for (std::size_t row = 0; row < rows.size(); ++row)
                items.push_back({section, rows[row].Name, static_cast<std::int64_t>(row), folders});
        }
    }

    CliRestoreHost host(err);
    const RestoreResult result = RestoreFiles(state, host, *outputFolder, items);
    host.SetGauge(100);
    host.HideGauge();

    for (std::size_t i = 0; i < items.size(); ++i) {
        const ItemOutcome outcome = result.Outcomes[i];
        if (outcome == ItemOutcome::Restored || outcome == ItemOutcome::NotReached) continue;
        std::fprintf(err, "Not restored: %s%s: %s\n", ToUtf8(items[i].Section).c_str(), ToUtf8(items[i].Key).c_str(),
                     std::string(OutcomeText(outcome)).c_str());
    }
    if (!result.Problem.empty()) std::fprintf(err, "%s\n", result.Problem.c_str());
    if (result.WriteFailed) {
        const auto notReached = static_cast<std::size_t>(
            std::count(result.Outcomes.begin(), result.Outcomes.end(), ItemOutcome::NotReached));
        if (notReached > 0) std::fprintf(err, "%zu more files were not restored.\n", notReached);
    }
    std::fprintf(out, "%d files restored!\n", result.Restored);

    const bool complete = !missing && !result.WriteFailed && static_cast<std::size_t>(result.Restored) == items.size();
    if (std::fflush(out) != 0) return 1;
    return complete ? 0 : 1;
}

} // namespace velmora::cli
