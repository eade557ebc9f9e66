/*
 * Goes through the records of one MFT block and gathers what they say into a BlockSummary.
 * ParseMFTBlock copies a record into the parser's Scratch, walks its attributes once, and serves
 * the readers of runs, folders, freed extensions and live folder names before the inspection that
 * finds files. The next record overwrites Scratch, so whatever must last is copied into the
 * summary. Files are kept packed, their names in one shared array that UnpackDeletedFile needs
 * again.
 */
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
    // Both ranges are half-open: for a record at [1024, 2048), a gap [1536, 2048) touches it and
    // one that begins at 2048 does not.
    return std::any_of(block.Unread.begin(), block.Unread.end(),
                       [&](const UnreadBytes& unread) { return unread.Begin < end && unread.End > begin; });
}

// The record as the folder walk reads it: fixups applied when they hold, as loaded
// otherwise (`record`, walked into `attributes`); no look at the signature.
void NoteFolder(std::span<const std::byte> record, WalkOutcome walked, const RecordAttributes& attributes,
                std::uint64_t number, BlockSummary& summary)
{
    if (walked != WalkOutcome::Ok || !attributes.IsFolder) return;
    const LittleEndianReader header(record);
    FolderRecord folder;
    folder.Number = number;
    folder.Sequence = header.U16(RecordField::SequenceNumber).value_or(0);
    folder.InUse = IsRecordInUse(header);
    if (attributes.FileName != NoAttribute) {
        // A name attribute that is there but unreadable drops the folder; only a missing one leads
        // to the later lookup.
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
    // A base of record 0 is taken as no base at all. The whole reference is kept, sequence bits
    // included, not the masked number.
    if ((base & ReferenceRecordMask) != 0) summary.FreedExtensions.emplace_back(base, number);
}

// A listed file's stream as its record alone gives it; nothing when the record sends the
// decoder to other records or clusters (an attribute list), which a parser cannot reach.
std::optional<LayoutResult> LayoutFromRecordAlone(std::span<const std::byte> loaded, std::uint64_t number)
{
    // Once either callback is asked, the record alone is not enough; the empty answers only let
    // the decoder finish, and its result is then thrown away.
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
    return decoded;
}

} // namespace

std::uint64_t PackDateTime(const LocalDateTime& time)
{
    // The fields fill 52 bits from the top, the year highest, so packed times compare in time
    // order. The mask keeps an out-of-range value from spilling into its neighbours: a month of 17
    // would be stored as 1.
    const auto field = [](int value, int bits) { return static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << bits) - 1); };
    return field(time.Year, 16) << 48 | field(time.Month, 4) << 44 | field(time.Day, 5) << 39 | field(time.Hour, 5) << 34 |
           field(time.Minute, 6) << 28 | field(time.Second, 6) << 22 | field(time.Millisecond, 10) << 12;
}

LocalDateTime UnpackDateTime(std::uint64_t packed)
{
    // Shifts and widths must match PackDateTime's, and the braces follow the order of
    // LocalDateTime's fields.
    const auto field = [&](int shift, int bits) { return static_cast<int>((packed >> shift) & ((std::uint64_t{1} << bits) - 1)); };
    return {field(48, 16), field(44, 4), field(39, 5), field(34, 5), field(28, 6), field(22, 6), field(12, 10)};
}

DeletedFile PackDeletedFile(std::uint64_t number, const DeletedRecord& found, std::vector<char16_t>& names)
{
    DeletedFile file;
    file.Number = number;
    file.ParentRecord = found.Name.ParentRecord;
    file.ParentSequence = found.Name.ParentSequence;
    file.Size = found.Size;
    file.Fingerprint = found.Fingerprint;
    file.HasCreated = found.Created.has_value();
    if (found.Created) file.Created = PackDateTime(*found.Created);
    // Taken before the append: with 10 units in the array, a name of 8 gets begin 10 and length 8.
    // The position is 32 bits wide, which bounds the array's size.
    file.NameBegin = static_cast<std::uint32_t>(names.size());
    file.NameLength = static_cast<std::uint32_t>(found.Name.Name.size());
    names.insert(names.end(), found.Name.Name.begin(), found.Name.Name.end());
    file.Result = found.Result;
    file.Why = found.Why;
    file.NameRead = found.NameRead;
    file.NameKept = found.NameKept;
    file.DataFound = found.DataFound;
    file.SizeRead = found.SizeRead;
    // Two flags hold the three states of the optional: unknown, resident, not resident.
    file.HasResident = found.Resident.has_value();
    file.Resident = found.Resident.value_or(false);
    file.Existing = found.Existing;
    return file;
}

DeletedRecord UnpackDeletedFile(const DeletedFile& file, const std::vector<char16_t>& names)
{
    DeletedRecord found;
    found.Result = file.Result;
    found.Why = file.Why;
    found.NameRead = file.NameRead;
    found.NameKept = file.NameKept;
    found.Name.ParentRecord = file.ParentRecord;
    found.Name.ParentSequence = file.ParentSequence;
    // `names` must be the array the file was packed with, since NameBegin is a position in it.
    found.Name.Name.assign(names.begin() + file.NameBegin, names.begin() + file.NameBegin + file.NameLength);
    if (file.HasCreated) found.Created = UnpackDateTime(file.Created);
    found.DataFound = file.DataFound;
    found.SizeRead = file.SizeRead;
    if (file.HasResident) found.Resident = file.Resident;
    found.Size = file.Size;
    found.Fingerprint = file.Fingerprint;
    found.Existing = file.Existing;
    return found;
}

BlockSummary ParseMFTBlock(const MFTBlock& block, std::size_t recordSize, std::uint64_t volumeClusters,
                           const std::atomic<bool>& stop, BlockParser& parser, ListedFiles listing)
{
    BlockSummary summary;
    // A size of 0 would divide by zero below. A partial record at the block's end is not counted.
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
        // Numbers follow from position, so skipped records shift none: FirstRecord 4096 and i = 3
        // give 4099.
        const std::uint64_t number = block.FirstRecord + i;
        // One copy with the fixups and one walk of its attributes serve every reader of
        // the record below.
        const bool sound = static_cast<bool>(CopyWithFixups(loaded, parser.Scratch));
        const std::span<const std::byte> record(parser.Scratch);
        RecordAttributes attributes;
        const WalkOutcome walked = FindRecordAttributes(record, attributes, keepGoing);
        // Runs of records in use count only when the fixups hold, while NoteFolder also accepts
        // copies where they do not.
        if (sound && HasRecordSignature(loaded) && IsRecordInUse(LittleEndianReader(loaded)))
            NoteRecordRuns(record, number, volumeClusters, summary.InUse);
        NoteFolder(record, walked, attributes, number, summary);
        NoteFreedExtension(loaded, number, summary);
        // This reader gets its own scratch because `record` still views parser.Scratch and is used
        // again below.
        NoteLiveFolderNames(loaded, number, parser.FolderScratch,
                            [&](std::u16string key) { summary.LiveFolderNames.emplace_back(std::move(key), number); });
        // Records below the first user one still give runs and folders, but no files.
        if (number < FirstUserRecord) continue;

        DeletedRecord found = InspectFixedRecord(loaded, record, sound, walked, attributes, parser.Times,
                                                 [&](std::span<const std::byte> fixed) {
                                                     NoteRecordRuns(fixed, number, volumeClusters, summary.Deleted);
                                                 },
                                                 listing);
        using Outcome = DeletedRecord::Outcome;
        // Unlisted files go on to summary.Files like listed ones, but get no layout; damaged
        // records are only counted.
        switch (found.Result) {
        case Outcome::Stopped: summary.Stopped = true; return summary;
        case Outcome::NotADeletedFile: continue;
        case Outcome::Damaged: ++summary.Damaged; continue;
        case Outcome::Unlisted:
        case Outcome::Listed: break;
        }
        if (found.NeedsExtensions) {
            DeletedFile file;
            file.Number = number;
            // The index is the place the push_back below fills, so it must be taken first;
            // likewise Existing is read before `found` is moved from.
            file.Extended = static_cast<std::uint32_t>(summary.Extended.size());
            file.Existing = found.Existing;
            summary.Extended.push_back({std::move(found), std::vector<std::byte>(loaded.begin(), loaded.end())});
            summary.Files.push_back(file);
            continue;
        }
        DeletedFile file = PackDeletedFile(number, found, summary.Names);
        if (found.Result == Outcome::Listed)
            if (const auto layout = LayoutFromRecordAlone(loaded, number)) {
                // Layouts are keyed by the record's byte position in the MFT: record 4099 at 1024
                // bytes each gives 4197376.
                summary.Layouts.Add(static_cast<std::int64_t>(number * recordSize), *layout);
                file.HasLayout = true;
            }
        summary.Files.push_back(file);
    }
    return summary;
}

} // namespace velmora
