#include "scan/DeletedScan.h"

#include "scan/DeletedRecord.h"
#include "scan/ExtensionNames.h"
#include "scan/FreedExtensions.h"
#include "scan/InUseRuns.h"
#include "scan/LoadedRecords.h"
#include "scan/ReadAhead.h"
#include "scan/ResultEntry.h"
#include "volume/AttributeWalk.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/StreamLayout.h"
#include "volume/UpdateSequence.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

constexpr std::uint64_t PrefetchDistance = 16 * 1024;

enum class PathResult { Built, Lost, Skip, Stopped };

class DeletedRecordScan {
public:
    DeletedRecordScan(ScanState& state, ScanEnvironment& environment, Progress& progress)
        : state_(state), environment_(environment), progress_(progress), mft_(state.MFT),
          recordSize_(static_cast<std::size_t>(state.MFT.MFTRecordSize)),
          loadSize_(state.MFT.LoadedBytes()),
          drive_(state.ScannedVolume.DriveName.begin(), state.ScannedVolume.DriveName.end()),
          volumeClusters_(state.ScannedVolume.Geometry.ClusterCount()),
          freedExtensions_(std::span<const std::byte>(state.MFT.MFTBuffer).first(static_cast<std::size_t>(loadSize_)),
                           recordSize_)
    {
    }

    ScanCounts Run();

private:
    bool Continue() { return progress_.Continue(); }

    std::span<std::byte> RecordAt(std::uint64_t offset)
    {
        return std::span(mft_.MFTBuffer).subspan(static_cast<std::size_t>(offset), recordSize_);
    }

    enum class Examined { Stored, Skipped, Stopped };
    Examined Examine(std::uint64_t recordOffset);
    Examined Store(std::uint64_t recordOffset, DeletedRecord& found);
    // Looks for the name and data of a deleted file beyond its base record, then
    // applies the listing rules.
    void LookInExtensions(std::uint64_t recordOffset, DeletedRecord& found);
    std::optional<FileNameFields> NameInFreedExtensions(std::span<const std::byte> record, std::uint64_t number);
    PathResult BuildFolderPath(const FileNameFields& file, std::u16string& path);
    PathResult WalkParents(std::uint64_t parent, std::uint16_t sequence, std::vector<std::u16string>& names);
    bool Normalise(std::u16string& path) const;
    std::u16string LostFolder(std::uint64_t parentReference);

    ScanState& state_;
    ScanEnvironment& environment_;
    Progress& progress_;
    MFTLayout& mft_;
    const std::size_t recordSize_;
    const std::uint64_t loadSize_;
    const std::u16string drive_;
    const std::uint64_t volumeClusters_;
    ScanCounts counts_;
    LocalTimeConverter times_;

    std::vector<std::byte> fileScratch_;
    std::vector<std::byte> ownerScratch_;
    std::vector<std::byte> folderScratch_;
    std::vector<std::byte> extensionScratch_;
    std::unique_ptr<ReadAhead> readAhead_;
    FreedExtensions freedExtensions_;

    // Files whose folder chain cannot be followed share a lost folder with the other
    // files of the same parent reference (record and sequence number).
    std::unordered_map<std::uint64_t, std::u16string> lostFolders_;

    // The one-entry parent cache: the last parent reference and the path built for it.
    bool cached_ = false;
    std::uint64_t cachedParent_ = 0;
    std::u16string cachedPath_;
};

ScanCounts DeletedRecordScan::Run()
{
    progress_.SetGauge(0);
    if (recordSize_ == 0 || loadSize_ == 0) return counts_;
    // One fingerprint at most per record: its list is never moved while it grows.
    state_.Fingerprints.Reserve(static_cast<std::size_t>(loadSize_ / recordSize_));
    // On a large MFT a second thread inspects the records a little ahead, and this one
    // only walks folders and stores; without the memory for it, this one does it all.
    if (loadSize_ / recordSize_ >= ReadAheadMinimumRecords) {
        try {
            readAhead_ = std::make_unique<ReadAhead>(std::span(mft_.MFTBuffer).first(static_cast<std::size_t>(loadSize_)),
                                                     recordSize_, FirstUserRecord * recordSize_, loadSize_, volumeClusters_,
                                                     mft_.Unreadable);
        } catch (const std::bad_alloc&) {
        }
    }
    std::uint64_t offset = recordSize_;
    try {
        if (recordSize_ <= loadSize_) NoteInUseRuns(RecordAt(0), 0, volumeClusters_, ownerScratch_, state_.Ownership); // $MFT's clusters
        for (; offset + recordSize_ <= loadSize_; offset += recordSize_) {
            progress_.SetGauge(static_cast<int>(offset * 100 / loadSize_));
            if (!Continue()) break;
            // Zeros where the volume could not be read: counted with the load, never scanned.
            if (mft_.Unreadable.Contains(static_cast<std::int64_t>(offset / recordSize_))) continue;
            // The walk is bound by memory latency on the record headers: ask for the header of
            // a record well ahead, so it has arrived by the time the walk gets there.
            if (offset + PrefetchDistance < loadSize_) __builtin_prefetch(mft_.MFTBuffer.data() + offset + PrefetchDistance);
            if (Examine(offset) == Examined::Stopped) break;
        }
        if (readAhead_) {
            ReadAhead::Clusters clusters = readAhead_->TakeClusters();
            state_.Ownership.Merge(std::move(clusters.InUse));
            state_.DeletedClaims.Merge(std::move(clusters.Deleted));
        }
    } catch (const std::bad_alloc&) {
        // What was stored before this record stands; from it on the MFT is cut, as one
        // too large for memory is, and the cut is said the same way.
        mft_.MFTLoadSize = static_cast<std::int64_t>(std::min(offset, loadSize_));
    }
    // The count is the list: versions that share a line and lines of an earlier results
    // file are counted as the list shows them.
    counts_.DeletedCount = static_cast<std::int32_t>(state_.Results.LineCount());
    return counts_;
}

DeletedRecordScan::Examined DeletedRecordScan::Examine(std::uint64_t recordOffset)
{
    const std::uint64_t number = recordOffset / recordSize_;
    if (number < FirstUserRecord) {
        NoteInUseRuns(RecordAt(recordOffset), number, volumeClusters_, ownerScratch_, state_.Ownership);
        return Examined::Skipped;
    }
    if (readAhead_ && recordOffset >= readAhead_->First()) {
        if (auto found = readAhead_->Take(recordOffset, [this] { return Continue(); })) return Store(recordOffset, *found);
        if (!state_.ScanActive) return Examined::Stopped;
    }
    NoteInUseRuns(RecordAt(recordOffset), number, volumeClusters_, ownerScratch_, state_.Ownership);
    DeletedRecord found = InspectDeletedRecord(
        RecordAt(recordOffset), fileScratch_, times_, [this] { return Continue(); },
        [&](std::span<const std::byte> fixed) { NoteRecordRuns(fixed, number, volumeClusters_, state_.DeletedClaims); });
    return Store(recordOffset, found);
}

DeletedRecordScan::Examined DeletedRecordScan::Store(std::uint64_t recordOffset, DeletedRecord& found)
{
    using Outcome = DeletedRecord::Outcome;
    if (found.Result == Outcome::Stopped) return Examined::Stopped;
    if (found.Result == Outcome::NotADeletedFile) return Examined::Skipped;
    if (found.Result == Outcome::Damaged) {
        ++counts_.DamagedCount;
        return Examined::Skipped;
    }
    if (found.NeedsExtensions) LookInExtensions(recordOffset, found);
    switch (found.Why) {
    case DeletedRecord::LeftOut::NeverUsed: ++counts_.LeftOut.NeverUsed; break;
    case DeletedRecord::LeftOut::SystemName: ++counts_.LeftOut.SystemName; break;
    case DeletedRecord::LeftOut::Temporary: ++counts_.LeftOut.Temporary; break;
    case DeletedRecord::LeftOut::Empty: ++counts_.LeftOut.Empty; break;
    case DeletedRecord::LeftOut::None: break;
    }

    DecodedRecord& file = state_.CurrentFile;
    if (found.NameKept) file.FName = found.Name.Name;
    if (found.Resident) file.Resident = *found.Resident;
    if (found.SizeRead) file.FSize = found.Size;
    if (found.Result != Outcome::Listed) return Examined::Skipped;
    std::string dateTime;
    if (found.Created) dateTime = environment_.FormatDateTime(*found.Created);

    switch (BuildFolderPath(found.Name, file.FPath)) {
    case PathResult::Stopped: return Examined::Stopped;
    case PathResult::Skip: return Examined::Skipped;
    case PathResult::Lost:
    case PathResult::Built: break;
    }

    if (!state_.Results.HasSection(file.FPath))
        AddToTreeView(environment_.Tree(), file.FPath, drive_,
                      [this](const std::u16string& folder) { return environment_.FolderExists(folder); });
    // The fingerprint first: should memory run out between the two, no line lacks one.
    state_.Fingerprints.Add(static_cast<std::int64_t>(recordOffset), found.Fingerprint);
    state_.Results.Append(file.FPath, file.FName,
                         MakeEntryValue(static_cast<std::int64_t>(recordOffset), file.FSize, dateTime));
    return Examined::Stored;
}

void DeletedRecordScan::LookInExtensions(std::uint64_t recordOffset, DeletedRecord& found)
{
    const auto loaded = RecordAt(recordOffset);
    const std::uint64_t number = recordOffset / recordSize_;
    // InspectDeletedRecord found the fixups sound, or it would not look further.
    const bool fixed = static_cast<bool>(CopyWithFixups(loaded, extensionScratch_));
    const RecordSource source = LoadedRecordSource(state_);
    if (!found.NameRead && fixed) {
        auto name = FileNameThroughList(extensionScratch_, number, source);
        if (!name) name = NameInFreedExtensions(extensionScratch_, number);
        if (name) {
            found.Name = std::move(*name);
            found.NameRead = true;
        }
    }
    if (!found.DataFound) {
        const LayoutResult decoded = DecodeStreamLayout(loaded, number, u"", source);
        if (decoded.Problem == LayoutProblem::None) {
            found.DataFound = true;
            found.Resident = decoded.Layout.Resident;
            found.Size = decoded.Layout.Size;
        }
    }
    ApplyListingRules(found, loaded);
}

std::optional<FileNameFields> DeletedRecordScan::NameInFreedExtensions(std::span<const std::byte> record,
                                                                       std::uint64_t number)
{
    const std::uint16_t sequence = LittleEndianReader(record).U16(RecordField::SequenceNumber).value_or(0);
    std::vector<std::byte> extension;
    for (const std::uint64_t at : freedExtensions_.Of(number, sequence)) {
        if (!CopyWithFixups(RecordAt(at * recordSize_), extension)) continue;
        if (auto name = ExtensionFileName(extension)) return name;
    }
    return std::nullopt;
}

PathResult DeletedRecordScan::BuildFolderPath(const FileNameFields& file, std::u16string& path)
{
    const std::uint64_t reference = FileReference(file.ParentRecord, file.ParentSequence);
    if (cached_ && reference == cachedParent_) {
        path = cachedPath_;
        return PathResult::Built;
    }
    std::vector<std::u16string> names;
    const PathResult walked = WalkParents(file.ParentRecord, file.ParentSequence, names);
    if (walked == PathResult::Stopped) return walked;
    if (walked == PathResult::Lost) names.assign(1, LostFolder(reference));

    path.clear();
    for (auto name = names.rbegin(); name != names.rend(); ++name) path += *name + u"\\";
    if (!Normalise(path)) return PathResult::Skip;
    cached_ = true;
    cachedParent_ = reference;
    cachedPath_ = path;
    return walked;
}

// The chain of folders above a file, innermost first. Lost when it cannot be followed to
// the root: a folder record past the loaded MFT, one whose attributes or name cannot be
// read (a zeroed record, a damaged chain), one that holds another file or folder now, or
// a chain longer than any path (a loop). A folder record is read without a look at its
// signature, and its fixups are applied when they can be: what its attributes still say
// of the folder is worth more than a lost folder.
PathResult DeletedRecordScan::WalkParents(std::uint64_t parent, std::uint16_t sequence,
                                          std::vector<std::u16string>& names)
{
    std::size_t length = 0;
    for (;;) {
        if (!Continue()) return PathResult::Stopped;
        if (parent >= loadSize_ / recordSize_) return PathResult::Lost;
        // Fixups that fail leave the copy as it was loaded, to be read all the same.
        CopyWithFixups(RecordAt(parent * recordSize_), folderScratch_);
        const std::span<std::byte> record(folderScratch_);
        const LittleEndianReader header(record);

        RecordAttributes attributes;
        switch (FindRecordAttributes(record, attributes, [this] { return Continue(); })) {
        case WalkOutcome::Stopped: return PathResult::Stopped;
        case WalkOutcome::Damaged: return PathResult::Lost;
        case WalkOutcome::Ok: break;
        }
        FileNameFields folder;
        if (attributes.FileName != NoAttribute) {
            if (!ReadFileName(record, attributes.FileName, folder)) return PathResult::Lost;
        } else if (auto listed = FileNameThroughList(record, parent, LoadedRecordSource(state_))) {
            folder = std::move(*listed); // a folder whose $FILE_NAME lies in an extension record
        } else {
            return PathResult::Lost;
        }

        const bool sameFolder = MatchesReferenceSequence(header, sequence);
        length += folder.Name.size() + 1;
        if (!attributes.IsFolder || !sameFolder || length > MaxPathLength) return PathResult::Lost;
        names.push_back(folder.Name);
        if (folder.ParentRecord <= RootFolderRecord || folder.Name.empty() ||
            folder.Name == u".")
            return PathResult::Built;
        parent = folder.ParentRecord;
        sequence = folder.ParentSequence;
    }
}

std::u16string DeletedRecordScan::LostFolder(std::uint64_t parentReference)
{
    auto [at, added] = lostFolders_.try_emplace(parentReference);
    if (added) {
        ++counts_.LostFolderCount;
        const std::string number = std::to_string(counts_.LostFolderCount);
        at->second = std::u16string(LostFolderPrefix) + std::u16string(number.begin(), number.end());
    }
    return at->second;
}

bool DeletedRecordScan::Normalise(std::u16string& path) const
{
    if (path.empty()) return false;
    if (path.front() == u'\\') path.erase(0, 1);
    if (path == u".\\") path.clear();
    const std::u16string driveRoot = drive_ + u"\\";
    if (path.find(driveRoot) == std::u16string::npos) path.insert(0, driveRoot);
    path.erase(path.rfind(u'\\') + 1);
    return true;
}

} // namespace

ScanCounts ScanDeletedRecords(ScanState& state, ScanEnvironment& environment, Progress& progress)
{
    return DeletedRecordScan(state, environment, progress).Run();
}

} // namespace velmora
