#include "recovery/RestoreEngine.h"

#include "recovery/ContentChecks.h"
#include "recovery/ListedStream.h"
#include "recovery/OutputFolder.h"
#include "recovery/OutputNames.h"
#include "scan/ContentTypeCheck.h"
#include "scan/FileTime.h"
#include "scan/FileVerdict.h"
#include "scan/LoadedRecords.h"
#include "scan/ResultEntry.h"
#include "text/Utf.h"
#include "volume/StreamLayout.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <sys/stat.h>

namespace velmora {

namespace {

// Names tried for one output before the folder counts as unable to take it.
constexpr int MaxNumberedNames = 1000;

timespec FromFileTime(std::uint64_t fileTime)
{
    const UnixTime time = UnixTimeOfFileTime(fileTime);
    return {static_cast<time_t>(time.Seconds), static_cast<long>(time.Nanoseconds)};
}

// The folders the last item went into, each kept open for the items after it: an item in
// a sibling folder opens only the part of its path that differs.
class SubFolderCache {
public:
    explicit SubFolderCache(int root) : root_(root) {}

    // The descriptor of the item's folder, or -1 with the error of the last attempt.
    // `path` gets the folder's path below the root, ending in "/" unless empty.
    int Open(const std::vector<std::u16string>& subFolders, int& error, std::string& path)
    {
        std::size_t kept = 0;
        while (kept < open_.size() && kept < subFolders.size() && open_[kept].Name == subFolders[kept]) ++kept;
        open_.resize(kept);
        path_.resize(kept == 0 ? 0 : open_[kept - 1].PathEnd);
        for (std::size_t depth = kept + 1; depth <= subFolders.size(); ++depth) {
            const int parent = open_.empty() ? root_ : open_.back().Fd.Get();
            UniqueFd next = UniqueFd::Failure(EINVAL);
            std::string used;
            if (auto name = OutputName(subFolders[depth - 1])) next = OpenSubFolder(parent, used = *name);
            if (!next && !FolderCannotTakeFiles(next.Error()))
                next = OpenSubstitute(parent, subFolders[depth - 1], depth, used);
            if (!next) {
                error = next.Error();
                return -1;
            }
            path_ += used + "/";
            open_.push_back({subFolders[depth - 1], path_.size(), std::move(next)});
        }
        path = path_;
        return open_.empty() ? root_ : open_.back().Fd.Get();
    }

private:
    // The folder that stands in for `name` below path_: the one it was given earlier in
    // this restore, else a new "Restored folder <depth>", "Restored folder <depth> (2)",
    // ..., so that two folders whose names cannot be used never share one, nor take one
    // that was there before.
    UniqueFd OpenSubstitute(int parent, const std::u16string& name, std::size_t depth, std::string& used)
    {
        auto key = std::make_pair(path_, name);
        if (const auto given = substitutes_.find(key); given != substitutes_.end())
            return OpenSubFolder(parent, used = given->second);
        UniqueFd made = UniqueFd::Failure(EEXIST);
        for (int n = 1; !made && made.Error() == EEXIST && n <= MaxNumberedNames; ++n)
            made = CreateSubFolder(parent, used = NumberedName(SubstituteFolderName(depth), n));
        if (made) substitutes_.emplace(std::move(key), used);
        return made;
    }

    // One open folder of the last item's path: its name on the volume, where its part
    // of path_ ends, and its descriptor.
    struct OpenFolder {
        std::u16string Name;
        std::size_t PathEnd = 0;
        UniqueFd Fd;
    };

    int root_;
    std::vector<OpenFolder> open_;
    std::string path_;
    // The substitutes given so far: (the parent's path below the root, the folder's own
    // name) -> the name it took.
    std::map<std::pair<std::string, std::u16string>, std::string> substitutes_;
};

// Counts the files handled and the bytes written for the host's progress display; the
// stream writer's pumps go through the restore's one Progress.
class ProgressCounter final : public RestoreHost {
public:
    ProgressCounter(RestoreHost& host, Progress& steps, const RestoreProgress& total)
        : host_(host), steps_(steps), progress_(total)
    {
    }

    void PumpEvents() override { steps_.Pump(); }
    void SetGauge(int percent) override { steps_.SetGauge(percent); }
    void BytesWritten(std::int64_t bytes) override
    {
        progress_.BytesDone += bytes;
        host_.ShowProgress(progress_);
    }
    void FileDone()
    {
        ++progress_.FilesDone;
        host_.ShowProgress(progress_);
    }

private:
    RestoreHost& host_;
    Progress& steps_;
    RestoreProgress progress_;
};

// The files and the bytes the scan listed for them.
RestoreProgress ListedTotal(const ScanState& state, const std::vector<RestoreItem>& items)
{
    RestoreProgress total;
    total.FilesTotal = static_cast<std::int64_t>(items.size());
    for (const RestoreItem& item : items) {
        const auto value = state.Results.Read(item.Folder, item.Name);
        const auto entry = value ? ParseEntryValue(*value) : std::nullopt;
        if (entry && entry->Size > 0 && entry->Size <= INT64_MAX - total.BytesTotal) total.BytesTotal += entry->Size;
    }
    return total;
}

class Restore {
public:
    Restore(ScanState& state, RestoreHost& host, int root, const RestoreOptions& options)
        : state_(state), host_(host), folders_(root), options_(options)
    {
    }

    // Restores the item at `index`; its content check may still be under way.
    ItemReport Item(const RestoreItem& item, std::size_t index);
    // Waits for the content checks and gives each file that failed its verdict.
    void FinishContentChecks(std::vector<ItemReport>& reports);
    const RestoreProblem& Problem() const { return problem_; }

private:
    // Creates the output under the first free name: `name`, "name (2)", ...
    UniqueFd CreateFree(int folder, const std::string& name, std::string& used);
    UniqueFd CreateOutput(int folder, const RestoreItem& item, std::string& used);
    // Writes one stream into `name` of `folder`; the report gets its outcome. Returns the
    // first bytes written.
    std::vector<std::byte> WriteOutput(int folder, UniqueFd out, const std::string& name, const StreamLayout& layout,
                                       ItemReport& report);
    void WriteStreams(int folder, const std::string& fileName, const ListedStream& listed, ItemReport& report);
    void CheckContent(std::size_t index, const std::string& name, const StreamLayout& layout,
                      std::span<const std::byte> firstBytes, ItemReport& report);
    static void JudgeContent(ItemReport& report, const ContentCheck& check);

    ScanState& state_;
    RestoreHost& host_;
    SubFolderCache folders_;
    const RestoreOptions& options_;
    ByteBuffer buffer_;
    RestoreProblem problem_;
    ContentChecks checks_;
};

UniqueFd Restore::CreateFree(int folder, const std::string& name, std::string& used)
{
    UniqueFd out = UniqueFd::Failure(EEXIST);
    for (int n = 1; !out && out.Error() == EEXIST && n <= MaxNumberedNames; ++n)
        out = CreateOutputFile(folder, used = NumberedName(name, n));
    return out;
}

UniqueFd Restore::CreateOutput(int folder, const RestoreItem& item, std::string& used)
{
    UniqueFd out = UniqueFd::Failure(EINVAL);
    if (auto name = OutputName(item.Name)) out = CreateFree(folder, *name, used);
    if (!out && !FolderCannotTakeFiles(out.Error()))
        out = CreateFree(folder, SubstituteFileName(item.RowPosition, item.Name), used);
    return out;
}

std::vector<std::byte> Restore::WriteOutput(int folder, UniqueFd out, const std::string& name,
                                            const StreamLayout& layout, ItemReport& report)
{
    const auto active = [this] { return state_.ScanActive; };
    StreamWritten written =
        WriteStream(layout, state_.ScannedVolume, out.Get(), host_, active, buffer_, options_.Hash);
    if (!written.WriteError && !written.Stopped && (layout.Modified || layout.Accessed)) {
        const timespec times[2] = {layout.Accessed ? FromFileTime(*layout.Accessed) : timespec{0, UTIME_OMIT},
                                   layout.Modified ? FromFileTime(*layout.Modified) : timespec{0, UTIME_OMIT}};
        ::futimens(out.Get(), times);
    }
    const bool closed = out.Close();
    if (written.WriteError || !closed || written.Stopped) {
        RemoveOutputFile(folder, name);
        report.Outcome = written.Stopped && !written.WriteError ? ItemOutcome::Stopped : ItemOutcome::WriteFailed;
        report.Error = written.WriteError ? written.WriteError : out.Error();
        return {};
    }
    report.Size = written.Bytes;
    report.Sha256 = std::move(written.Sha256);
    report.Zeros = std::move(written.Zeros);
    report.Outcome = report.Zeros.empty() ? ItemOutcome::Exact : ItemOutcome::Partial;
    return std::move(written.FirstBytes);
}

void Restore::CheckContent(std::size_t index, const std::string& name, const StreamLayout& layout,
                           std::span<const std::byte> firstBytes, ItemReport& report)
{
    // The bytes the scan's content check would read: those of plain data, not of a
    // compressed unit nor of a hole at the start.
    if (!ContentCheckJudges(name)) return;
    if (!layout.Resident && (layout.CompressionUnitClusters != 0 || layout.Runs.empty() || layout.Runs.front().IsHole()))
        return;
    const std::int64_t wanted = std::clamp<std::int64_t>(layout.Size, 0, ContentCheckBytes);
    // First bytes that could not be read judge the file as the scan's check does: unreadable.
    for (const ZeroRange& zeros : report.Zeros) {
        const bool notRead = zeros.Why == ZeroReason::UnreadableSectors || zeros.Why == ZeroReason::PastDeviceEnd ||
                             zeros.Why == ZeroReason::PastVolume;
        if (zeros.Offset >= wanted || !notRead) continue;
        report.Judgement = Verdict::Unreadable;
        report.JudgementReason = {zeros.Why == ZeroReason::PastDeviceEnd ? VerdictWhy::FirstClusterPastDeviceEnd
                                                                         : VerdictWhy::FirstClusterUnreadable};
        return;
    }
    const auto checked = firstBytes.first(std::min(firstBytes.size(), static_cast<std::size_t>(wanted)));
    // Most bytes that are not of the named type are told at once; only the rest wait for libmagic.
    if (const auto quick = ThreadContentChecker().QuickCheck(name, checked)) JudgeContent(report, *quick);
    else checks_.Add(index, name, checked);
}

void Restore::JudgeContent(ItemReport& report, const ContentCheck& check)
{
    if (check.Match != ContentMatch::DoesNotMatch) return;
    report.Judgement = Verdict::ContentMismatch;
    report.JudgementReason = {.Why = VerdictWhy::FirstBytesOfType, .MimeType = check.DetectedType};
}

void Restore::FinishContentChecks(std::vector<ItemReport>& reports)
{
    for (const auto& [index, check] : checks_.Finish())
        if (index < reports.size()) JudgeContent(reports[index], check);
}

void Restore::WriteStreams(int folder, const std::string& fileName, const ListedStream& listed,
                           ItemReport& report)
{
    for (const NamedStream& stream : listed.Record.Layout.NamedStreams) {
        const auto streamName = OutputName(stream.Name);
        const LayoutResult decoded =
            DecodeStreamLayout(listed.Record.Bytes, listed.Record.Number, stream.Name, LoadedRecordSource(state_));
        if (!streamName || decoded.Problem != LayoutProblem::None || decoded.Layout.Encrypted) continue;
        std::string used;
        UniqueFd out = CreateFree(folder, fileName + ":" + *streamName, used);
        if (!out) continue;
        ItemReport streamReport;
        WriteOutput(folder, std::move(out), used, decoded.Layout, streamReport);
        if (streamReport.Outcome == ItemOutcome::Exact) report.Streams.push_back(used);
        else if (streamReport.Outcome == ItemOutcome::Partial) {
            report.Streams.push_back(used);
            if (report.Outcome == ItemOutcome::Exact) report.Outcome = ItemOutcome::Partial;
        }
    }
}

ItemReport Restore::Item(const RestoreItem& item, std::size_t index)
{
    ItemReport report;
    const ListedStream listed = DecodeListedStream(state_, item.Folder, item.Name, item.RecordOffset);
    if (listed.Problem != ItemOutcome::Exact) {
        report.Outcome = listed.Problem;
        return report;
    }
    const StreamLayout& layout = listed.Record.Layout;

    int error = 0;
    std::string folderPath, name;
    const int folder = folders_.Open(item.SubFolders, error, folderPath);
    UniqueFd out = folder < 0 ? UniqueFd::Failure(error) : CreateOutput(folder, item, name);
    if (!out) {
        report.Error = out.Error();
        if (!FolderCannotTakeFiles(out.Error())) {
            report.Outcome = ItemOutcome::NoName;
            return report;
        }
        problem_ = {RestoreFailure::CannotCreate, ToUtf8(item.Name), out.Error()};
        report.Outcome = ItemOutcome::WriteFailed;
        return report;
    }
    report.Path = folderPath + name;
    const std::vector<std::byte> firstBytes = WriteOutput(folder, std::move(out), name, layout, report);
    if (report.Outcome == ItemOutcome::WriteFailed)
        problem_ = {RestoreFailure::WritingFailed, report.Path, report.Error};
    if (report.Outcome != ItemOutcome::Exact && report.Outcome != ItemOutcome::Partial) return report;
    if (options_.Streams) WriteStreams(folder, name, listed, report);
    // Judged from the record just written from, without the content check, which looks
    // at the bytes just written instead.
    const std::string keyName = ToUtf8(item.Name);
    const Recoverability judged = JudgeListedRecord(state_, listed.Record, keyName);
    report.Judgement = judged.Verdict;
    report.OverwrittenPercent = judged.OverwrittenPercent();
    report.JudgementReason = judged.Reason;
    if (judged.Verdict == Verdict::Intact) CheckContent(index, keyName, layout, firstBytes, report);
    return report;
}

} // namespace

std::vector<ItemOutcome> RestoreResult::Outcomes() const
{
    std::vector<ItemOutcome> outcomes;
    for (const auto& report : Reports) outcomes.push_back(report.Outcome);
    return outcomes;
}

RestoreResult RestoreFiles(ScanState& state, RestoreHost& host, const std::string& restoreFolder,
                           const std::vector<RestoreItem>& items, const RestoreOptions& options)
{
    RestoreResult result;
    result.Reports.resize(items.size());
    UniqueFd root = OpenOutputFolder(restoreFolder);
    if (!root) {
        result.WriteFailed = true;
        result.Problem = {RestoreFailure::FolderNotOpened, restoreFolder, root.Error()};
        result.NotRestored = static_cast<std::int32_t>(items.size());
        return result;
    }

    state.ScanActive = true;
    const RestoreProgress total = ListedTotal(state, items);
    host.ShowProgress(total);
    Progress steps(host, state.ScanActive);
    ProgressCounter progress(host, steps, total);
    Restore restore(state, progress, root.Get(), options);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!steps.Continue()) {
            result.Stopped = true;
            result.Reports[i].Outcome = ItemOutcome::Stopped;
            continue;
        }
        steps.SetGauge(static_cast<int>(static_cast<std::uint64_t>(i) * 100 / items.size()));
        result.Reports[i] = restore.Item(items[i], i);
        progress.FileDone();
        const ItemOutcome outcome = result.Reports[i].Outcome;
        if (outcome == ItemOutcome::WriteFailed) {
            result.WriteFailed = true;
            result.Problem = restore.Problem();
            break;
        }
    }
    restore.FinishContentChecks(result.Reports);
    if (!state.ScanActive) result.Stopped = true;
    state.ScanActive = false;
    for (const auto& report : result.Reports) {
        if (report.Outcome == ItemOutcome::Exact) ++result.Restored;
        else if (report.Outcome == ItemOutcome::Partial) ++result.Partial;
        else ++result.NotRestored;
        if ((report.Outcome == ItemOutcome::Exact || report.Outcome == ItemOutcome::Partial) &&
            report.Judgement == Verdict::Unknown) {
            ++result.Unjudged;
            if (!result.UnjudgedBecause) result.UnjudgedBecause = report.JudgementReason;
        }
    }
    return result;
}

} // namespace velmora
