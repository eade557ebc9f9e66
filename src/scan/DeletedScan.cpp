#include "scan/DeletedScan.h"

#include "scan/BlockParse.h"
#include "scan/DeletedRecord.h"
#include "scan/ExtensionNames.h"
#include "scan/FreedExtensions.h"
#include "scan/LoadedRecords.h"
#include "scan/MFTStream.h"
#include "scan/Processors.h"
#include "scan/ResultEntry.h"
#include "volume/AttributeWalk.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/StreamLayout.h"
#include "volume/UpdateSequence.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <malloc.h>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

// NotYet: the chain reaches a record of a block not taken yet, or one that only the
// whole MFT can settle; the file waits.
enum class PathResult { Built, Lost, Skip, Stopped, NotYet };

// What a block's summary leaves for the second half: its deleted files.
struct BlockFiles {
    std::vector<DeletedFile> Files;
    std::vector<char16_t> Names;
    std::vector<ExtendedFile> Extended;
    ListedLayouts Layouts;
    std::size_t NextLayout = 0; // where the search of Layouts for the next file starts
};

// How often the scan's own thread looks at its host while the parsers work.
constexpr auto HostInterval = std::chrono::milliseconds(10);
constexpr std::size_t MaxParserThreads = 8;
constexpr std::size_t TrimEveryBlocks = 64;
// The gauge's share of the MFT's read; storing the files takes the rest.
constexpr std::size_t ReadShare = 90;

// The scan in two halves. First the MFT is read block by block, and a pool of parser
// threads (one per processor) reads each block's records into a BlockSummary: the
// clusters of the records in use and of the deleted ones, the folder records, the deleted
// files. This thread takes the summaries in order as they come, and between them stores
// the files whose folders are known already. Then, with every folder known, the rest are
// stored. Files are stored in record order, each under its folder's path, which is built
// once per folder.
class DeletedRecordScan {
public:
    DeletedRecordScan(ScanState& state, ScanEnvironment& environment, Progress& progress)
        : state_(state), environment_(environment), progress_(progress), mft_(state.MFT),
          recordSize_(static_cast<std::size_t>(std::max(state.MFT.MFTRecordSize, 0))),
          loadSize_(state.MFT.LoadedBytes()),
          drive_(state.ScannedVolume.DriveName.begin(), state.ScannedVolume.DriveName.end()),
          volumeClusters_(state.ScannedVolume.Geometry.ClusterCount())
    {
    }

    ScanCounts Run();

private:
    bool Continue() { return progress_.Continue(); }

    // The first half; false when a Stop ended it.
    bool ReadBlocks();
    void Take(BlockSummary& summary);
    void CutAtBlock(std::size_t index);

    enum class Examined { Stored, Skipped, Stopped, NotYet };
    Examined Store(BlockFiles& block, const DeletedFile& file);
    // Stores the files after the last one stored, in order, up to the first that must
    // wait; false when a Stop ended it. Throws bad_alloc with storeOffset_ at the file.
    bool StoreWhatIsKnown();
    void GaugeStored(std::size_t blocks)
    {
        progress_.SetGauge(static_cast<int>(ReadShare + blocks * (100 - ReadShare) / files_.size()));
    }
    // Looks for the name and data of a deleted file beyond its base record, then
    // applies the listing rules.
    void LookInExtensions(std::uint64_t number, ExtendedFile& file);
    std::optional<FileNameFields> NameInFreedExtensions(std::span<const std::byte> record, std::uint64_t number);
    PathResult BuildFolderPath(std::uint64_t parentRecord, std::uint16_t parentSequence, std::u16string& path);
    PathResult WalkParents(std::uint64_t parent, std::uint16_t sequence, std::vector<std::u16string>& names);
    FolderRecord* FolderAt(std::uint64_t number);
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

    std::vector<std::byte> extensionScratch_;
    std::vector<FolderRecord> folders_; // by record number
    std::vector<std::pair<std::uint64_t, std::uint64_t>> freedPairs_;
    FreedExtensions freedExtensions_;
    std::vector<BlockFiles> files_; // per block, in record order
    std::size_t listedFiles_ = 0;
    // The records of the blocks taken so far; once every block is, allKnown_.
    std::uint64_t knownRecords_ = 0;
    bool allKnown_ = false;
    // The next file to store: its block in files_ and its place in the block.
    std::size_t storeBlock_ = 0;
    std::size_t storeFile_ = 0;
    std::size_t storedBlocks_ = 0;
    std::uint64_t storeOffset_ = 0; // the record offset of the file being stored
    bool storeFailed_ = false;      // memory ran out storing the file at storeOffset_

    // Files whose folder chain cannot be followed share a lost folder with the other
    // files of the same parent reference (record and sequence number).
    std::unordered_map<std::uint64_t, std::u16string> lostFolders_;
    // Each folder's path, built once: by parent reference, the walk's outcome and the path.
    std::unordered_map<std::uint64_t, std::pair<PathResult, std::u16string>> paths_;
};

ScanCounts DeletedRecordScan::Run()
{
    progress_.SetGauge(0);
    if (recordSize_ == 0 || loadSize_ < recordSize_) return counts_;
    if (!ReadBlocks()) {
        counts_.DeletedCount = static_cast<std::int32_t>(state_.Results.LineCount());
        counts_.ExistingCount = static_cast<std::int32_t>(state_.Existing.Count());
        return counts_;
    }
    if (!storeFailed_) {
        try {
            freedExtensions_ = FreedExtensions(std::move(freedPairs_));
            // Room for the rest, should the room for every record have been refused.
            state_.Fingerprints.Reserve(listedFiles_);
            state_.Layouts.Reserve(listedFiles_);
            allKnown_ = true;
            // The gauge's storing share goes by blocks: those stored while the MFT was
            // read count first.
            for (std::size_t block = 1; block <= storedBlocks_; ++block) GaugeStored(block);
            StoreWhatIsKnown();
        } catch (const std::bad_alloc&) {
            storeFailed_ = true;
        }
    }
    if (storeFailed_) {
        // What was stored before this record stands; from it on the MFT is cut, as one
        // too large for memory is, and the cut is said the same way.
        mft_.MFTLoadSize = static_cast<std::int64_t>(std::min(storeOffset_, loadSize_));
    }
    files_.clear();
    // The count is the list: versions that share a line and lines of an earlier results
    // file are counted as the list shows them.
    counts_.DeletedCount = static_cast<std::int32_t>(state_.Results.LineCount());
    counts_.ExistingCount = static_cast<std::int32_t>(state_.Existing.Count());
    return counts_;
}

bool DeletedRecordScan::StoreWhatIsKnown()
{
    for (; storeBlock_ < files_.size(); ++storeBlock_, storeFile_ = 0) {
        BlockFiles& block = files_[storeBlock_];
        for (; storeFile_ < block.Files.size(); ++storeFile_) {
            const DeletedFile& file = block.Files[storeFile_];
            storeOffset_ = file.Number * recordSize_;
            if (!Continue()) return false;
            switch (Store(block, file)) {
            case Examined::Stopped: return false;
            case Examined::NotYet: return true;
            case Examined::Stored:
            case Examined::Skipped: break;
            }
        }
        block = BlockFiles(); // stored: its memory goes back
        // The parsers' allocator pools hold the summaries freed here, which this thread
        // does not reuse: their pages go back to the system as they empty, so that the
        // store and the summaries are not both held at their full size.
        if (++storedBlocks_ % TrimEveryBlocks == 0) malloc_trim(0);
        if (allKnown_) GaugeStored(storedBlocks_);
    }
    return true;
}

void DeletedRecordScan::CutAtBlock(std::size_t index)
{
    mft_.MFTLoadSize = std::min<std::int64_t>(mft_.MFTLoadSize, static_cast<std::int64_t>(index * MFTBlockBytes));
}

void DeletedRecordScan::Take(BlockSummary& summary)
{
    state_.Ownership.Merge(std::move(summary.InUse));
    state_.DeletedClaims.Merge(std::move(summary.Deleted));
    for (FolderRecord& folder : summary.Folders) folders_.push_back(std::move(folder));
    freedPairs_.insert(freedPairs_.end(), summary.FreedExtensions.begin(), summary.FreedExtensions.end());
    for (auto& [key, number] : summary.LiveFolderNames) state_.LiveFolderNames.emplace(std::move(key), number);
    counts_.DamagedCount += summary.Damaged;
    for (const DeletedFile& file : summary.Files)
        if (file.Result == DeletedRecord::Outcome::Listed || file.Extended != DeletedFile::NotExtended) ++listedFiles_;
    files_.push_back({std::move(summary.Files), std::move(summary.Names), std::move(summary.Extended),
                      std::move(summary.Layouts), 0});
}

bool DeletedRecordScan::ReadBlocks()
{
    // Past eight threads the read, not the parse, is what the scan waits for.
    const std::size_t threads = std::min<std::size_t>(UsableProcessors(), MaxParserThreads);
    // Files are stored while the MFT is read, before their count is known: room for one
    // per record, which costs address space only until it is filled.
    state_.Fingerprints.Reserve(state_.Fingerprints.Count() + static_cast<std::size_t>(loadSize_ / recordSize_));
    state_.Layouts.Reserve(static_cast<std::size_t>(loadSize_ / recordSize_));
    MFTStream stream(state_.ScannedVolume, mft_, threads + 2);
    const std::size_t blocks = stream.BlockCount();
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable parsed;
    std::vector<std::optional<BlockSummary>> summaries(blocks);
    std::size_t outOfMemoryAt = blocks; // the first block a parser had no memory for
    std::size_t finished = 0;           // parsers that will post no more summaries

    const auto parse = [&] {
        BlockParser parser;
        while (auto block = stream.Next()) {
            std::optional<BlockSummary> summary;
            try {
                summary = ParseMFTBlock(*block, recordSize_, volumeClusters_, stop, parser, state_.Listing);
            } catch (const std::bad_alloc&) {
                stream.Stop();
            }
            stream.Release(*block);
            {
                std::lock_guard lock(mutex);
                if (summary) summaries[block->Index] = std::move(summary);
                else outOfMemoryAt = std::min(outOfMemoryAt, block->Index);
            }
            parsed.notify_all();
        }
        {
            std::lock_guard lock(mutex);
            ++finished;
        }
        parsed.notify_all();
    };
    std::vector<std::jthread> pool;
    for (std::size_t i = 0; i < threads; ++i) {
        try {
            pool.emplace_back(parse);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (pool.empty()) parse(); // no thread to be had: this one parses, without pumping

    const std::size_t parsers = std::max<std::size_t>(pool.size(), 1);
    std::size_t taken = 0;
    bool going = true;
    try {
        while (taken < blocks) {
            std::optional<BlockSummary> next;
            {
                std::unique_lock lock(mutex);
                // Every parser posts its summaries before it says it has finished: once all
                // have, a block still missing will never come (the stream stopped short).
                const auto ended = [&] { return outOfMemoryAt <= taken || finished == parsers; };
                parsed.wait_for(lock, HostInterval, [&] { return summaries[taken].has_value() || ended(); });
                if (summaries[taken]) next = std::exchange(summaries[taken], std::nullopt);
                else if (ended()) break;
            }
            if (next) {
                if (next->Stopped) break;
                Take(*next);
                ++taken;
                knownRecords_ = static_cast<std::uint64_t>(taken) * MFTBlockBytes / recordSize_;
                progress_.SetGauge(static_cast<int>(taken * ReadShare / blocks));
                if (!storeFailed_) {
                    try {
                        if (!StoreWhatIsKnown()) {
                            going = false;
                            break;
                        }
                    } catch (const std::bad_alloc&) {
                        // The rest of the MFT counts as cut at this file (see Run).
                        storeFailed_ = true;
                        break;
                    }
                }
            }
            if (!Continue()) {
                going = false;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        // The MFT counts as cut at the block this thread had no memory to take.
    }
    stop = true;
    stream.Stop();
    pool.clear(); // joins
    stream.Finish();
    if (!going) return false;
    if (taken < blocks) CutAtBlock(taken);
    return true;
}

FolderRecord* DeletedRecordScan::FolderAt(std::uint64_t number)
{
    const auto found = std::lower_bound(folders_.begin(), folders_.end(), number,
                                        [](const FolderRecord& folder, std::uint64_t n) { return folder.Number < n; });
    return found != folders_.end() && found->Number == number ? &*found : nullptr;
}

DeletedRecordScan::Examined DeletedRecordScan::Store(BlockFiles& block, const DeletedFile& file)
{
    using Outcome = DeletedRecord::Outcome;
    const std::uint64_t recordOffset = file.Number * recordSize_;
    // Most files are stored from their compact form as it stands; only one whose base
    // record sent the parser further is looked at again, and unpacked from what it finds.
    // A file that looks beyond its base record waits for the whole MFT.
    if (file.Extended != DeletedFile::NotExtended && !allKnown_) return Examined::NotYet;
    DecodedRecord& current = state_.CurrentFile;
    DeletedFile packed = file;
    std::u16string_view name(block.Names.data() + file.NameBegin, file.NameLength);
    std::u16string extendedName;
    std::optional<LocalDateTime> extendedCreated;
    if (file.Extended != DeletedFile::NotExtended) {
        ExtendedFile& extended = block.Extended[file.Extended];
        LookInExtensions(file.Number, extended);
        extendedName = std::move(extended.Found.Name.Name);
        extended.Found.Name.Name.clear();
        std::vector<char16_t> none;
        packed = PackDeletedFile(file.Number, extended.Found, none);
        extendedCreated = extended.Found.Created;
        name = extendedName;
    }
    // The path first, for a file that has to wait must not be counted yet.
    PathResult path = PathResult::Built;
    if (packed.Result == Outcome::Listed) {
        path = BuildFolderPath(packed.ParentRecord, packed.ParentSequence, current.FPath);
        if (path == PathResult::NotYet) return Examined::NotYet;
    }
    switch (packed.Why) {
    case DeletedRecord::LeftOut::NeverUsed: ++counts_.LeftOut.NeverUsed; break;
    case DeletedRecord::LeftOut::SystemName: ++counts_.LeftOut.SystemName; break;
    case DeletedRecord::LeftOut::Temporary: ++counts_.LeftOut.Temporary; break;
    case DeletedRecord::LeftOut::Empty: ++counts_.LeftOut.Empty; break;
    case DeletedRecord::LeftOut::None: break;
    }

    if (packed.NameKept) current.FName.assign(name);
    if (packed.HasResident) current.Resident = packed.Resident;
    if (packed.SizeRead) current.FSize = packed.Size;
    if (packed.Result != Outcome::Listed) return Examined::Skipped;
    std::string dateTime;
    if (extendedCreated) dateTime = environment_.FormatDateTime(*extendedCreated);
    else if (packed.HasCreated) dateTime = environment_.FormatDateTime(UnpackDateTime(packed.Created));

    switch (path) {
    case PathResult::Stopped: return Examined::Stopped;
    case PathResult::Skip:
    case PathResult::NotYet: return Examined::Skipped;
    case PathResult::Lost:
    case PathResult::Built: break;
    }

    if (!state_.Results.HasSection(current.FPath))
        AddToTreeView(environment_.Tree(), current.FPath, drive_,
                      [this](const std::u16string& folder) { return environment_.FolderExists(folder); });
    // The fingerprint and the mark first: should memory run out between them and the
    // line, no line lacks one.
    state_.Fingerprints.Add(static_cast<std::int64_t>(recordOffset), packed.Fingerprint);
    if (packed.Existing) state_.Existing.Add(static_cast<std::int64_t>(recordOffset));
    if (file.HasLayout)
        if (const auto layout = block.Layouts.FindFrom(static_cast<std::int64_t>(recordOffset), block.NextLayout))
            state_.Layouts.Add(static_cast<std::int64_t>(recordOffset), *layout);
    state_.Results.Append(current.FPath, current.FName,
                          MakeEntryValue(static_cast<std::int64_t>(recordOffset), current.FSize, dateTime));
    return Examined::Stored;
}

void DeletedRecordScan::LookInExtensions(std::uint64_t number, ExtendedFile& file)
{
    DeletedRecord& found = file.Found;
    const std::span<const std::byte> loaded(file.Loaded);
    // The parser found the fixups sound, or it would not look further.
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
    std::vector<std::byte>().swap(file.Loaded);
}

std::optional<FileNameFields> DeletedRecordScan::NameInFreedExtensions(std::span<const std::byte> record,
                                                                       std::uint64_t number)
{
    const std::uint16_t sequence = LittleEndianReader(record).U16(RecordField::SequenceNumber).value_or(0);
    std::vector<std::byte> loaded;
    std::vector<std::byte> extension;
    for (const std::uint64_t at : freedExtensions_.Of(number, sequence)) {
        if (!ReadLoadedRecord(state_, at, loaded) || !CopyWithFixups(loaded, extension)) continue;
        if (auto name = ExtensionFileName(extension)) return name;
    }
    return std::nullopt;
}

PathResult DeletedRecordScan::BuildFolderPath(std::uint64_t parentRecord, std::uint16_t parentSequence,
                                              std::u16string& path)
{
    const std::uint64_t reference = FileReference(parentRecord, parentSequence);
    if (const auto known = paths_.find(reference); known != paths_.end()) {
        path = known->second.second;
        return known->second.first;
    }
    std::vector<std::u16string> names;
    PathResult walked = WalkParents(parentRecord, parentSequence, names);
    if (walked == PathResult::Stopped || walked == PathResult::NotYet) return walked;
    if (walked == PathResult::Lost) names.assign(1, LostFolder(reference));

    path.clear();
    for (auto name = names.rbegin(); name != names.rend(); ++name) path += *name + u"\\";
    if (!Normalise(path)) walked = PathResult::Skip;
    paths_.emplace(reference, std::pair{walked, path});
    return walked;
}

// The chain of folders above a file, innermost first. Lost when it cannot be followed to
// the root: a folder record past the scanned MFT, one whose attributes or name cannot be
// read (a zeroed record, a damaged chain), one that holds another file or folder now, or
// a chain longer than any path (a loop). The parsers noted every record that reads as a
// folder (FolderRecord); any other record ends the chain.
PathResult DeletedRecordScan::WalkParents(std::uint64_t parent, std::uint16_t sequence,
                                          std::vector<std::u16string>& names)
{
    std::size_t length = 0;
    for (;;) {
        if (!Continue()) return PathResult::Stopped;
        if (parent >= loadSize_ / recordSize_) return PathResult::Lost;
        if (!allKnown_ && parent >= knownRecords_) return PathResult::NotYet;
        FolderRecord* folder = FolderAt(parent);
        if (folder == nullptr) return PathResult::Lost;
        if (folder->NameAt == FolderRecord::NameFrom::List) {
            if (!allKnown_) return PathResult::NotYet;
            // A folder whose $FILE_NAME lies in an extension record: looked up once.
            auto listed = FileNameThroughList(folder->Fixed, parent, LoadedRecordSource(state_));
            std::vector<std::byte>().swap(folder->Fixed);
            folder->NameAt = listed ? FolderRecord::NameFrom::Record : FolderRecord::NameFrom::Nowhere;
            if (listed) folder->Name = std::move(*listed);
        }
        if (folder->NameAt == FolderRecord::NameFrom::Nowhere) return PathResult::Lost;
        const FileNameFields& name = folder->Name;

        const bool sameFolder =
            folder->Sequence == sequence || (!folder->InUse && folder->Sequence == static_cast<std::uint16_t>(sequence + 1));
        length += name.Name.size() + 1;
        if (!sameFolder || length > MaxPathLength) return PathResult::Lost;
        names.push_back(name.Name);
        if (name.ParentRecord <= RootFolderRecord || name.Name.empty() || name.Name == u".") return PathResult::Built;
        parent = name.ParentRecord;
        sequence = name.ParentSequence;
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
