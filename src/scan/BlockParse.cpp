#include "scan/BlockParse.h"

#include "scan/InUseRuns.h"
#include "scan/LiveFolders.h"
#include "volume/AttributeWalk.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <algorithm>

namespace velmora {

namespace {

// Bytes [begin, end) of the block that could not be read hold the records they touch.
bool Unread(const MFTBlock& block, std::size_t begin, std::size_t end)
{
    return std::any_of(block.Unread.begin(), block.Unread.end(),
                       [&](const UnreadBytes& unread) { return unread.Begin < end && unread.End > begin; });
}

// The record as the folder walk reads it: fixups applied when they hold, as loaded
// otherwise; no look at the signature.
void NoteFolder(std::span<const std::byte> loaded, std::uint64_t number, const std::atomic<bool>& stop,
                BlockParser& parser, BlockSummary& summary)
{
    CopyWithFixups(loaded, parser.FolderScratch);
    const std::span<const std::byte> record(parser.FolderScratch);
    RecordAttributes attributes;
    if (FindRecordAttributes(record, attributes, [&] { return !stop.load(std::memory_order_relaxed); }) != WalkOutcome::Ok ||
        !attributes.IsFolder)
        return;
    const LittleEndianReader header(record);
    FolderRecord folder;
    folder.Number = number;
    folder.Sequence = header.U16(RecordField::SequenceNumber).value_or(0);
    folder.InUse = IsRecordInUse(header);
    if (attributes.FileName != NoAttribute) {
        if (!ReadFileName(record, attributes.FileName, folder.Name)) return;
    } else {
        folder.NameAt = FolderRecord::NameFrom::List;
        folder.Fixed.assign(record.begin(), record.end());
    }
    summary.Folders.push_back(std::move(folder));
}

void NoteFreedExtension(std::span<const std::byte> loaded, std::uint64_t number, BlockSummary& summary)
{
    const LittleEndianReader header(loaded);
    if (!HasRecordSignature(loaded) || IsRecordInUse(header)) return;
    const std::uint64_t base = header.U64(RecordField::BaseReference).value_or(0);
    if ((base & ReferenceRecordMask) != 0) summary.FreedExtensions.emplace_back(base, number);
}

// A listed file's stream as its record alone gives it; nothing when the record sends the
// decoder to other records or clusters (an attribute list), which a parser cannot reach.
std::optional<LayoutResult> LayoutFromRecordAlone(std::span<const std::byte> loaded, std::uint64_t number)
{
    bool reached = false;
    RecordSource alone;
    alone.RecordAt = [&](std::uint64_t) {
        reached = true;
        return std::span<const std::byte>();
    };
    alone.ReadClusters = [&](std::int64_t, std::span<std::byte>) {
        reached = true;
        return false;
    };
    LayoutResult decoded = DecodeStreamLayout(loaded, number, u"", alone);
    if (reached) return std::nullopt;
    std::vector<std::byte>().swap(decoded.Layout.ResidentBytes);
    return decoded;
}

} // namespace

BlockSummary ParseMFTBlock(const MFTBlock& block, std::size_t recordSize, std::uint64_t volumeClusters,
                           const std::atomic<bool>& stop, BlockParser& parser)
{
    BlockSummary summary;
    if (recordSize == 0) return summary;
    const std::size_t records = block.Bytes.size() / recordSize;
    const auto keepGoing = [&] { return !stop.load(std::memory_order_relaxed); };
    for (std::size_t i = 0; i < records; ++i) {
        if (!keepGoing()) {
            summary.Stopped = true;
            return summary;
        }
        const std::size_t at = i * recordSize;
        // Zeros where the volume could not be read: counted with the load, never scanned.
        if (Unread(block, at, at + recordSize)) continue;
        const auto loaded = block.Bytes.subspan(at, recordSize);
        const std::uint64_t number = block.FirstRecord + i;
        NoteInUseRuns(loaded, number, volumeClusters, parser.OwnerScratch, summary.InUse);
        NoteFolder(loaded, number, stop, parser, summary);
        NoteFreedExtension(loaded, number, summary);
        NoteLiveFolderNames(loaded, number, parser.FolderScratch,
                            [&](std::u16string key) { summary.LiveFolderNames.emplace_back(std::move(key), number); });
        if (number < FirstUserRecord) continue;

        DeletedRecord found = InspectDeletedRecord(loaded, parser.Scratch, parser.Times, keepGoing,
                                                   [&](std::span<const std::byte> fixed) {
                                                       NoteRecordRuns(fixed, number, volumeClusters, summary.Deleted);
                                                   });
        using Outcome = DeletedRecord::Outcome;
        switch (found.Result) {
        case Outcome::Stopped: summary.Stopped = true; return summary;
        case Outcome::NotADeletedFile: continue;
        case Outcome::Damaged: ++summary.Damaged; continue;
        case Outcome::Unlisted:
        case Outcome::Listed: break;
        }
        DeletedFile file;
        file.Number = number;
        if (found.NeedsExtensions) file.Loaded.assign(loaded.begin(), loaded.end());
        else if (found.Result == Outcome::Listed) file.Layout = LayoutFromRecordAlone(loaded, number);
        file.Found = std::move(found);
        summary.Files.push_back(std::move(file));
    }
    return summary;
}

} // namespace velmora
