#include "volume/StreamLayout.h"

#include "volume/AttributeWalk.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <algorithm>
#include <map>

namespace velmora {

namespace {

// An attribute list is a few KiB even for files of a million runs; more is damage.
constexpr std::uint64_t MaxAttributeListBytes = 4u << 20;
// NTFS compresses in units of at most 2^4 clusters; a larger exponent is damage.
constexpr unsigned MaxCompressionUnitShift = 4;

struct Attribute {
    std::size_t Position = 0;
    std::uint32_t Type = 0;
    std::uint32_t Length = 0;
    bool NonResident = false;
    std::u16string Name;
    std::uint16_t Flags = 0;
    std::uint16_t Id = 0;
};

std::u16string ReadName(const LittleEndianReader& reader, std::size_t at, std::size_t units)
{
    std::u16string name;
    if (!reader.Has(at, 2 * units)) return name;
    for (std::size_t i = 0; i < units; ++i) name.push_back(static_cast<char16_t>(*reader.U16(at + 2 * i)));
    return name;
}

// The attributes of a record with fixups applied, in order, with what the restore reads
// of their headers; false when the chain is damaged.
template <typename Visit>
bool ForEachAttribute(std::span<const std::byte> record, Visit&& visit)
{
    const LittleEndianReader reader(record);
    return WalkAttributes(record, [&](const AttributeHeader& header) {
               Attribute attribute;
               attribute.Position = header.Position;
               attribute.Type = header.Type;
               attribute.Length = header.Length;
               const std::size_t at = header.Position;
               attribute.NonResident = reader.U8(at + AttributeField::NonResident).value_or(0) != 0;
               attribute.Flags = reader.U16(at + AttributeField::Flags).value_or(0);
               attribute.Id = reader.U16(at + AttributeField::Id).value_or(0);
               attribute.Name = ReadName(reader, at + reader.U16(at + AttributeField::NameOffset).value_or(0),
                                         reader.U8(at + AttributeField::NameLength).value_or(0));
               visit(attribute);
               return true;
           }) == WalkOutcome::Ok;
}

// The bytes of a resident value, cut to the attribute.
std::span<const std::byte> ResidentValue(std::span<const std::byte> record, const Attribute& attribute)
{
    const LittleEndianReader reader(record);
    const auto length = reader.U32(attribute.Position + AttributeField::ValueLength).value_or(0);
    const auto offset = reader.U16(attribute.Position + AttributeField::ValueOffset).value_or(0);
    if (offset > attribute.Length || length > attribute.Length - offset) return {};
    return record.subspan(attribute.Position + offset, length);
}

std::optional<std::vector<std::byte>> FixedCopy(std::span<const std::byte> raw)
{
    if (raw.size() < RecordField::HeaderSize || !HasRecordSignature(raw)) return std::nullopt;
    std::vector<std::byte> copy(raw.begin(), raw.end());
    if (!ApplyUpdateSequence(copy)) return std::nullopt;
    return copy;
}

// One $DATA attribute of the stream: a resident value, or the runs from LowestVCN on.
struct Piece {
    std::int64_t LowestVCN = 0;
    DecodedRuns Runs;
    bool Resident = false;
    std::vector<std::byte> Value;
    std::int64_t Size = 0, ValidSize = 0, UnitClusters = 0;
    std::uint16_t Flags = 0;
};

Piece ReadPiece(std::span<const std::byte> record, const Attribute& attribute)
{
    const LittleEndianReader reader(record);
    Piece piece;
    piece.Flags = attribute.Flags;
    const std::size_t at = attribute.Position;
    const auto attributeBytes = record.subspan(at, attribute.Length);
    if (!attribute.NonResident) {
        piece.Resident = true;
        const auto value = ResidentValue(record, attribute);
        piece.Value.assign(value.begin(), value.end());
        piece.Size = piece.ValidSize = static_cast<std::int64_t>(value.size());
        return piece;
    }
    piece.LowestVCN = static_cast<std::int64_t>(reader.U64(at + AttributeField::LowestVCN).value_or(0));
    piece.Runs = DecodeDataRuns(attributeBytes, reader.U16(at + AttributeField::RunListOffset).value_or(0));
    if (piece.LowestVCN == 0) {
        piece.Size = static_cast<std::int64_t>(reader.U64(at + AttributeField::RealSize).value_or(0) & INT64_MAX);
        piece.ValidSize = static_cast<std::int64_t>(reader.U64(at + AttributeField::ValidSize).value_or(0) & INT64_MAX);
        const unsigned shift = reader.U8(at + AttributeField::CompressionUnit).value_or(0);
        if (shift > 0 && (attribute.Flags & CompressedAttributeFlag))
            piece.UnitClusters = shift <= MaxCompressionUnitShift ? std::int64_t{1} << shift : -1;
    }
    return piece;
}

// The raw bytes of an attribute list, resident or not.
std::optional<std::vector<std::byte>> AttributeListBytes(std::span<const std::byte> record, const Attribute& attribute,
                                                         const RecordSource& source)
{
    if (!attribute.NonResident) {
        const auto value = ResidentValue(record, attribute);
        return std::vector<std::byte>(value.begin(), value.end());
    }
    const Piece piece = ReadPiece(record, attribute);
    if (piece.Size <= 0 || static_cast<std::uint64_t>(piece.Size) > MaxAttributeListBytes || source.ClusterBytes <= 0 ||
        !source.ReadClusters)
        return std::nullopt;
    std::vector<std::byte> bytes;
    for (const DataRun& run : piece.Runs.Runs) {
        if (static_cast<std::int64_t>(bytes.size()) >= piece.Size) break;
        if (run.IsHole() || run.Count > piece.Size / source.ClusterBytes + 1) return std::nullopt;
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(run.Count * source.ClusterBytes));
        if (!source.ReadClusters(run.LCN, std::span(bytes).subspan(at))) return std::nullopt;
    }
    if (static_cast<std::int64_t>(bytes.size()) < piece.Size) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(piece.Size));
    return bytes;
}

struct ListEntry {
    std::uint64_t Segment = 0;
    std::uint16_t Sequence = 0;
    std::uint16_t Id = 0;
    std::u16string Name;
};

// The entries of `type` in an attribute list whose name `keep` accepts.
template <typename Keep>
std::vector<ListEntry> EntriesOf(std::span<const std::byte> list, std::uint32_t type, Keep&& keep)
{
    const LittleEndianReader reader(list);
    std::vector<ListEntry> entries;
    for (std::size_t at = 0; reader.Has(at, AttributeListField::MinimumLength);) {
        const auto length = *reader.U16(at + AttributeListField::Length);
        if (length < AttributeListField::MinimumLength || !reader.Has(at, length)) break;
        if (*reader.U32(at + AttributeListField::Type) == type) {
            std::u16string name = ReadName(reader, at + *reader.U8(at + AttributeListField::NameOffset),
                                           *reader.U8(at + AttributeListField::NameLength));
            if (keep(std::u16string_view(name))) {
                const std::uint64_t reference = *reader.U64(at + AttributeListField::Record);
                entries.push_back({reference & ReferenceRecordMask,
                                   static_cast<std::uint16_t>(reference >> ReferenceSequenceShift),
                                   *reader.U16(at + AttributeListField::Id), std::move(name)});
            }
        }
        at += length;
    }
    return entries;
}

// The size of a named stream when `attribute` is its first piece.
std::optional<std::int64_t> FirstPieceSize(std::span<const std::byte> record, const Attribute& attribute)
{
    if (!attribute.NonResident) return static_cast<std::int64_t>(ResidentValue(record, attribute).size());
    const LittleEndianReader reader(record);
    if (reader.U64(attribute.Position + AttributeField::LowestVCN).value_or(0) != 0) return std::nullopt;
    return static_cast<std::int64_t>(reader.U64(attribute.Position + AttributeField::RealSize).value_or(0) & INT64_MAX);
}

// An extension record still holds part of this file when it names the base record and
// carries the sequence number the list expects (one more once it was freed).
bool BelongsTo(std::span<const std::byte> extension, std::uint64_t baseRecord, std::uint16_t sequence)
{
    const LittleEndianReader reader(extension);
    const std::uint16_t current = reader.U16(RecordField::SequenceNumber).value_or(0);
    const bool inUse = IsRecordInUse(reader);
    const bool sameRecord = current == sequence || (!inUse && current == static_cast<std::uint16_t>(sequence + 1));
    return sameRecord && (reader.U64(RecordField::BaseReference).value_or(0) & ReferenceRecordMask) == baseRecord;
}

StreamLayout Assemble(std::vector<Piece>& pieces)
{
    StreamLayout layout;
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.LowestVCN < b.LowestVCN; });
    Piece& first = pieces.front();
    layout.Size = first.Size;
    layout.ValidSize = std::clamp<std::int64_t>(first.ValidSize, 0, first.Size);
    layout.Encrypted = first.Flags & EncryptedAttributeFlag;
    if (first.Resident) {
        layout.Resident = true;
        layout.ResidentBytes = std::move(first.Value);
        return layout;
    }
    layout.CompressionUnitClusters = first.UnitClusters;
    layout.Runs.reserve(first.Runs.Runs.size());
    std::int64_t expected = 0;
    for (const Piece& piece : pieces) {
        if (piece.Resident || piece.LowestVCN != expected) {
            layout.RunsComplete = false;
            break;
        }
        bool overflowed = false;
        for (const DataRun& run : piece.Runs.Runs) {
            // A damaged run list can hold counts whose sum no 64-bit VCN reaches.
            if (__builtin_add_overflow(expected, run.Count, &expected)) {
                overflowed = true;
                break;
            }
            layout.Runs.push_back(run);
        }
        if (overflowed || !piece.Runs.Complete()) {
            layout.RunsComplete = false;
            break;
        }
    }
    return layout;
}

} // namespace

LayoutResult DecodeStreamLayout(std::span<const std::byte> record, std::uint64_t recordNumber,
                                std::u16string_view streamName, const RecordSource& source)
{
    LayoutResult result;
    const auto base = FixedCopy(record);
    if (!base) {
        result.Problem = LayoutProblem::Unusable;
        return result;
    }
    std::optional<Attribute> list, standardInformation, lastNamed;
    std::vector<Piece> pieces;
    std::vector<NamedStream> named;
    const bool walked = ForEachAttribute(*base, [&](const Attribute& attribute) {
        if (attribute.Type == AttributeType::StandardInformation) standardInformation = attribute;
        if (attribute.Type == AttributeType::AttributeList) list = attribute;
        if (attribute.Type != AttributeType::Data) return;
        if (attribute.Name == streamName) pieces.push_back(ReadPiece(*base, attribute));
        else if (streamName.empty()) {
            lastNamed = attribute;
            if (const auto size = FirstPieceSize(*base, attribute)) named.push_back({attribute.Name, *size});
        }
    });
    if (!walked && pieces.empty()) {
        result.Problem = LayoutProblem::Unusable;
        return result;
    }

    if (list) {
        pieces.clear();
        const auto listBytes = AttributeListBytes(*base, *list, source);
        if (!listBytes) {
            result.Problem = LayoutProblem::Unusable;
            return result;
        }
        // Each extension record is copied with its fixups once. Null: not loaded, or it
        // belongs to another file now (`foreign`).
        std::map<std::uint64_t, std::optional<std::vector<std::byte>>> extensions;
        const auto extensionFor = [&](const ListEntry& entry, bool& foreign) -> const std::vector<std::byte>* {
            auto [found, added] = extensions.try_emplace(entry.Segment);
            if (added) {
                const auto raw = source.RecordAt ? source.RecordAt(entry.Segment) : std::span<const std::byte>{};
                found->second = raw.empty() ? std::nullopt : FixedCopy(raw);
            }
            foreign = found->second && !BelongsTo(*found->second, recordNumber, entry.Sequence);
            return found->second && !foreign ? &*found->second : nullptr;
        };
        const auto wanted = [&](std::u16string_view name) { return name == streamName; };
        for (const ListEntry& entry : EntriesOf(*listBytes, AttributeType::Data, wanted)) {
            std::span<const std::byte> holder = *base;
            if (entry.Segment != recordNumber) {
                bool foreign = false;
                const auto* extension = extensionFor(entry, foreign);
                if (foreign) {
                    result.Problem = LayoutProblem::ExtensionMismatch;
                    return result;
                }
                if (!extension) continue; // a missing piece leaves the runs incomplete
                holder = *extension;
            }
            ForEachAttribute(holder, [&](const Attribute& attribute) {
                if (attribute.Type == AttributeType::Data && attribute.Id == entry.Id && attribute.Name == streamName)
                    pieces.push_back(ReadPiece(holder, attribute));
            });
        }
        // Named streams whose attributes sit in extension records.
        const auto anyNamed = [](std::u16string_view name) { return !name.empty(); };
        const auto namedEntries = streamName.empty() ? EntriesOf(*listBytes, AttributeType::Data, anyNamed)
                                                     : std::vector<ListEntry>();
        for (const ListEntry& entry : namedEntries) {
            bool foreign = false;
            const auto* extension = entry.Segment != recordNumber ? extensionFor(entry, foreign) : nullptr;
            if (!extension) continue;
            ForEachAttribute(*extension, [&](const Attribute& attribute) {
                if (attribute.Type != AttributeType::Data || attribute.Id != entry.Id || attribute.Name != entry.Name) return;
                if (const auto size = FirstPieceSize(*extension, attribute)) named.push_back({attribute.Name, *size});
            });
        }
    } else if (pieces.empty() && lastNamed) {
        pieces.push_back(ReadPiece(*base, *lastNamed));
    }

    if (pieces.empty() || std::none_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.LowestVCN == 0; })) {
        result.Problem = LayoutProblem::NoData;
        return result;
    }
    result.Layout = Assemble(pieces);
    result.Layout.NamedStreams = std::move(named);
    if (standardInformation && !standardInformation->NonResident) {
        const LittleEndianReader value(ResidentValue(*base, *standardInformation));
        result.Layout.Modified = value.U64(StandardInformationField::Modified);
        result.Layout.Accessed = value.U64(StandardInformationField::Accessed);
        if (value.U32(StandardInformationField::FileAttributes).value_or(0) & EncryptedFileAttribute) result.Layout.Encrypted = true;
    }
    return result;
}

std::optional<std::vector<std::byte>> ExtensionHolding(std::span<const std::byte> record, std::uint64_t recordNumber,
                                                       std::uint32_t type, const RecordSource& source)
{
    std::optional<Attribute> list;
    ForEachAttribute(record, [&](const Attribute& attribute) {
        if (attribute.Type == AttributeType::AttributeList) list = attribute;
    });
    if (!list || !source.RecordAt) return std::nullopt;
    const auto listBytes = AttributeListBytes(record, *list, source);
    if (!listBytes) return std::nullopt;
    for (const ListEntry& entry : EntriesOf(*listBytes, type, [](std::u16string_view name) { return name.empty(); })) {
        if (entry.Segment == recordNumber) continue;
        auto extension = FixedCopy(source.RecordAt(entry.Segment));
        if (extension && BelongsTo(*extension, recordNumber, entry.Sequence)) return extension;
    }
    return std::nullopt;
}

} // namespace velmora
