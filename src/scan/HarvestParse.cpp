#include "scan/HarvestParse.h"

#include "volume/AttributeWalk.h"
#include "volume/BootSector.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <algorithm>
#include <bit>

namespace velmora {

namespace {

constexpr std::size_t BootSectorBytes = 512;
constexpr std::size_t PrefetchAhead = 65536;

bool HasSignature(std::span<const std::byte> bytes, const char (&signature)[5])
{
    if (bytes.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (bytes[i] != static_cast<std::byte>(signature[i])) return false;
    return true;
}

bool IsRecordSize(std::uint64_t bytes)
{
    return bytes >= static_cast<std::uint64_t>(MinRecordBytes) && bytes <= static_cast<std::uint64_t>(MaxRecordBytes) &&
           std::has_single_bit(bytes);
}

// Whether every 512-byte stride of the `size` bytes ends with the update sequence number,
// as a structure written whole by NTFS does: the array of `count` entries at `arrayOffset`
// has one entry per stride after the number, and lies in the first stride.
bool StrideEndsMatch(const LittleEndianReader& reader, std::size_t size, std::size_t arrayOffset, std::size_t count)
{
    if (count < 2 || RecordSizeFromUpdateSequence(count) != size) return false;
    if (arrayOffset % 2 != 0 || arrayOffset + 2 * count > UpdateSequenceStride - 2) return false;
    const auto number = reader.U16(arrayOffset);
    if (!number) return false;
    for (std::size_t stride = 1; stride < count; ++stride)
        if (reader.U16(stride * UpdateSequenceStride - 2) != number) return false;
    return true;
}

} // namespace

std::size_t FileRecordBytesAt(std::span<const std::byte> bytes)
{
    if (!HasSignature(bytes, "FILE")) return 0;
    const LittleEndianReader reader(bytes);
    const auto allocated = reader.U32(RecordField::BytesAllocated);
    if (!allocated || !IsRecordSize(*allocated) || *allocated > bytes.size()) return 0;
    const std::size_t size = *allocated;
    const LittleEndianReader record(bytes.first(size));
    const std::size_t arrayOffset = *record.U16(RecordField::UpdateSequenceOffset);
    const std::size_t count = *record.U16(RecordField::UpdateSequenceCount);
    const std::size_t firstAttribute = *record.U16(RecordField::FirstAttribute);
    const std::size_t inUse = *record.U32(RecordField::BytesInUse);
    // NTFS 3.1 puts the array after the record number field; the attributes follow it,
    // 8-byte aligned, and the end marker at the least lies within the bytes in use.
    if (arrayOffset < RecordField::HeaderSize) return 0;
    if (firstAttribute % 8 != 0 || firstAttribute < arrayOffset + 2 * count) return 0;
    if (inUse > size || inUse < firstAttribute + 4) return 0;
    return StrideEndsMatch(record, size, arrayOffset, count) ? size : 0;
}

std::size_t IndexBlockBytesAt(std::span<const std::byte> bytes)
{
    if (!HasSignature(bytes, "INDX")) return 0;
    const LittleEndianReader reader(bytes);
    const auto arrayOffset = reader.U16(IndexBlockField::UpdateSequenceOffset);
    const auto count = reader.U16(IndexBlockField::UpdateSequenceCount);
    if (!arrayOffset || !count) return 0;
    const std::size_t size = RecordSizeFromUpdateSequence(*count);
    if (!IsRecordSize(size) || size > bytes.size()) return 0;
    if (*arrayOffset < IndexBlockField::NodeHeader + IndexBlockField::IndexLength + 4) return 0;
    return StrideEndsMatch(LittleEndianReader(bytes.first(size)), size, *arrayOffset, *count) ? size : 0;
}

void HarvestParser::Parse(std::span<const std::byte> window, std::uint64_t windowByte, std::size_t seenBefore,
                          HarvestFinds& finds)
{
    for (std::size_t position = 0; position + BootSectorBytes <= window.size(); position += BootSectorBytes) {
        // A block's pages lie anywhere in memory, where the processor does not guess the
        // next: ask for the sector 16 pages on while this one is looked at.
        if (position + PrefetchAhead < window.size()) __builtin_prefetch(window.data() + position + PrefetchAhead);
        const auto from = window.subspan(position);
        const std::uint64_t diskByte = windowByte + position;
        // The first byte tells the three apart before any field is read.
        if (from[0] == std::byte{'F'}) {
            const std::size_t size = FileRecordBytesAt(from);
            if (size > 0 && position + size > seenBefore) TakeRecord(from.first(size), diskByte, finds);
        } else if (from[0] == std::byte{'I'}) {
            const std::size_t size = IndexBlockBytesAt(from);
            if (size > 0 && position + size > seenBefore) TakeIndexBlock(from.first(size), diskByte, finds);
        } else if (position + BootSectorBytes > seenBefore && HasNTFSOemId(from)) {
            BootSectorClue clue{diskByte, {}};
            if (DecodeBootSector(from.first(BootSectorBytes), clue.Geometry)) finds.BootSectors.push_back(clue);
        }
    }
}

void HarvestParser::TakeRecord(std::span<const std::byte> raw, std::uint64_t diskByte, HarvestFinds& finds)
{
    if (!CopyWithFixups(raw, scratch_)) return;
    const std::span<const std::byte> record(scratch_);
    const LittleEndianReader reader(record);
    HarvestedRecord found;
    found.DiskByte = diskByte;
    found.RecordBytes = static_cast<std::uint32_t>(record.size());
    found.Number = *reader.U32(RecordField::RecordNumber);
    found.Sequence = *reader.U16(RecordField::SequenceNumber);
    found.BaseReference = *reader.U64(RecordField::BaseReference);
    const std::uint16_t flags = *reader.U16(RecordField::Flags);
    if (flags & InUseFlag) found.Flags |= HarvestedRecord::InUse;
    if (flags & FolderFlag) found.Flags |= HarvestedRecord::Folder;
    // Record 0 is $MFT, always in use: a free record that says 0 was formatted without its
    // number (mkntfs leaves the reserved ones so) and tells nothing of where it lies.
    if (found.Number == 0 && !found.IsInUse()) return;

    const bool system = found.BaseReference == 0 &&
                        (found.Number == 0 || found.Number == 1 || found.Number == BitmapRecord);
    WalkAttributes(record, [&](const AttributeHeader& attribute) {
        const std::size_t at = attribute.Position;
        if (reader.U8(at + AttributeField::NonResident).value_or(0) == 0) return true;
        const auto lowestVCN = reader.U64(at + AttributeField::LowestVCN);
        const auto runList = reader.U16(at + AttributeField::RunListOffset);
        if (!lowestVCN || !runList) return true;
        DecodeDataRuns(record.first(at + attribute.Length), at + *runList, runs_);
        for (const DataRun& run : runs_.Runs)
            if (!run.IsHole())
                found.FurthestCluster =
                    std::max(found.FurthestCluster, static_cast<std::uint64_t>(run.LCN) + static_cast<std::uint64_t>(run.Count));
        if (*lowestVCN != 0 || runs_.Runs.empty()) return true;
        if (system && attribute.Type == AttributeType::Data && reader.U8(at + AttributeField::NameLength) == 0) {
            SystemRecordClue clue{diskByte, found.Number, found.RecordBytes, reader.U64(at + AttributeField::RealSize).value_or(0), {}};
            const std::size_t kept = std::min(runs_.Runs.size(), MaxRunsPerClue);
            clue.Runs.assign(runs_.Runs.begin(), runs_.Runs.begin() + static_cast<std::ptrdiff_t>(kept));
            finds.SystemRecords.push_back(std::move(clue));
        } else if (attribute.Type == AttributeType::IndexAllocation && !runs_.Runs.front().IsHole()) {
            finds.FolderIndexes.push_back({diskByte, found.Number, found.RecordBytes, runs_.Runs.front().LCN});
        }
        return true;
    });
    finds.Records.push_back(found);
}

void HarvestParser::TakeIndexBlock(std::span<const std::byte> raw, std::uint64_t diskByte, HarvestFinds& finds)
{
    if (!CopyWithFixups(raw, scratch_)) return;
    const LittleEndianReader reader(scratch_);
    const auto vcn = reader.U64(IndexBlockField::VCN);
    const auto entries = reader.U32(IndexBlockField::NodeHeader + IndexBlockField::EntriesOffset);
    if (!vcn || !entries) return;
    const std::size_t entry = IndexBlockField::NodeHeader + std::size_t{*entries};
    const auto flags = reader.U16(entry + IndexEntryField::Flags);
    const auto keyLength = reader.U16(entry + IndexEntryField::KeyLength);
    // An empty node's only entry is its end marker, which names no file.
    if (!flags || (*flags & LastIndexEntryFlag) || !keyLength || *keyLength < FileNameField::Name) return;
    const auto parent = reader.U64(entry + IndexEntryField::Key + FileNameField::ParentReference);
    if (!parent) return;
    finds.IndexBlocks.push_back({diskByte, *vcn, ReferencedRecord(*parent)});
}

} // namespace velmora
