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

// An attribute list's bytes: its value, and for a list kept in clusters what follows
// the value up to the end of its last cluster.
struct ListBytes {
    std::vector<std::byte> Bytes;
    std::size_t Size = 0; // of the value

    std::span<const std::byte> Value() const { return std::span(Bytes).first(Size); }
    std::span<const std::byte> Behind() const { return std::span(Bytes).subspan(Size); }
};

std::optional<ListBytes> AttributeListBytes(std::span<const std::byte> record, const Attribute& attribute,
                                            const RecordSource& source)
{
    ListBytes list;
    if (!attribute.NonResident) {
        const auto value = ResidentValue(record, attribute);
        list.Bytes.assign(value.begin(), value.end());
        list.Size = value.size();
        return list;
    }
    const Piece piece = ReadPiece(record, attribute);
    if (piece.Size <= 0 || static_cast<std::uint64_t>(piece.Size) > MaxAttributeListBytes || source.ClusterBytes <= 0 ||
        !source.ReadClusters)
        return std::nullopt;
    std::vector<std::byte>& bytes = list.Bytes;
    for (const DataRun& run : piece.Runs.Runs) {
        if (static_cast<std::int64_t>(bytes.size()) >= piece.Size) break;
        if (run.IsHole() || run.Count > piece.Size / source.ClusterBytes + 1) return std::nullopt;
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(run.Count * source.ClusterBytes));
        if (!source.ReadClusters(run.LCN, std::span(bytes).subspan(at))) return std::nullopt;
    }
    if (static_cast<std::int64_t>(bytes.size()) < piece.Size) return std::nullopt;
    list.Size = static_cast<std::size_t>(piece.Size);
    return list;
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
                entries.push_back({ReferencedRecord(reference), ReferencedSequence(reference),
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
// is still the record the list's reference names: a freed extension of a deleted file is
// one ahead of its list, while one that was taken by another file since names another
// base, or is in use with yet another number.
bool BelongsTo(std::span<const std::byte> extension, std::uint64_t baseRecord, std::uint16_t sequence)
{
    const LittleEndianReader reader(extension);
    return MatchesReferenceSequence(reader, sequence) &&
           ReferencedRecord(reader.U64(RecordField::BaseReference).value_or(0)) == baseRecord;
}

// Whether the runs reach the end of the data, without a gap on the way.
bool ReachesEnd(const StreamLayout& layout, std::int64_t clusterBytes)
{
    if (layout.Resident) return true;
    if (!layout.RunsComplete || clusterBytes <= 0) return false;
    std::int64_t clusters = 0;
    for (const DataRun& run : layout.Runs) clusters += run.Count;
    return clusters >= (layout.Size + clusterBytes - 1) / clusterBytes;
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

// The stream from its pieces. The pieces named behind the end of a cut list are taken
// only when the runs stop short without them and reach the end of the data with them.
StreamLayout AssembleWithTail(std::vector<Piece>& pieces, const std::vector<Piece>& behind, std::int64_t clusterBytes)
{
    StreamLayout layout = Assemble(pieces);
    if (behind.empty() || ReachesEnd(layout, clusterBytes)) return layout;
    pieces.insert(pieces.end(), behind.begin(), behind.end());
    StreamLayout longer = Assemble(pieces);
    return ReachesEnd(longer, clusterBytes) ? longer : layout;
}

// What the base record (fixups applied) holds of the stream `streamName`: its own
// pieces there, its attribute list and $STANDARD_INFORMATION, and for the unnamed stream
// the named streams beside it and the last of them.
struct BaseAttributes {
    bool Walked = false; // the attribute chain was read to its end
    std::optional<Attribute> List, StandardInformation, LastNamed;
    std::vector<Piece> Pieces;
    std::vector<NamedStream> Named;
};

BaseAttributes ReadBaseAttributes(std::span<const std::byte> base, std::u16string_view streamName)
{
    BaseAttributes found;
    found.Walked = ForEachAttribute(base, [&](const Attribute& attribute) {
        if (attribute.Type == AttributeType::StandardInformation) found.StandardInformation = attribute;
        if (attribute.Type == AttributeType::AttributeList) found.List = attribute;
        if (attribute.Type != AttributeType::Data) return;
        if (attribute.Name == streamName) found.Pieces.push_back(ReadPiece(base, attribute));
        else if (streamName.empty()) {
            found.LastNamed = attribute;
            if (const auto size = FirstPieceSize(base, attribute)) found.Named.push_back({attribute.Name, *size});
        }
    });
    return found;
}

// The pieces of a stream that the entries of its attribute list name, in the base record
// and in the extension records that still belong to the file. Each extension record is
// copied with its fixups once.
class ListedPieces {
public:
    ListedPieces(std::span<const std::byte> base, std::uint64_t recordNumber, std::u16string_view streamName,
                 const RecordSource& source)
        : base_(base), recordNumber_(recordNumber), streamName_(streamName), source_(source)
    {
    }

    // Adds the pieces the entries name to `into`; false when one lies in a record of
    // another file. A piece whose record is not loaded leaves the runs incomplete.
    bool Collect(const std::vector<ListEntry>& entries, std::vector<Piece>& into)
    {
        for (const ListEntry& entry : entries) {
            std::span<const std::byte> holder = base_;
            if (entry.Segment != recordNumber_) {
                bool foreign = false;
                const auto* extension = Extension(entry, foreign);
                if (foreign) return false;
                if (!extension) continue;
                holder = *extension;
            }
            ForEachAttribute(holder, [&](const Attribute& attribute) {
                if (attribute.Type == AttributeType::Data && attribute.Id == entry.Id && attribute.Name == streamName_)
                    into.push_back(ReadPiece(holder, attribute));
            });
        }
        return true;
    }

    // Adds the named streams whose first pieces the entries name in extension records.
    void AddNamedStreams(const std::vector<ListEntry>& entries, std::vector<NamedStream>& named)
    {
        for (const ListEntry& entry : entries) {
            bool foreign = false;
            const auto* extension = entry.Segment != recordNumber_ ? Extension(entry, foreign) : nullptr;
            if (!extension) continue;
            ForEachAttribute(*extension, [&](const Attribute& attribute) {
                if (attribute.Type != AttributeType::Data || attribute.Id != entry.Id || attribute.Name != entry.Name) return;
                if (const auto size = FirstPieceSize(*extension, attribute)) named.push_back({attribute.Name, *size});
            });
        }
    }

private:
    // The extension record the entry names; null when it is not loaded, or (`foreign`)
    // when it belongs to another file now.
    const std::vector<std::byte>* Extension(const ListEntry& entry, bool& foreign)
    {
        auto [found, added] = extensions_.try_emplace(entry.Segment);
        if (added) {
            const auto raw = source_.RecordAt ? source_.RecordAt(entry.Segment) : std::span<const std::byte>{};
            found->second = raw.empty() ? std::nullopt : FixedCopy(raw);
        }
        foreign = found->second && !BelongsTo(*found->second, recordNumber_, entry.Sequence);
        return found->second && !foreign ? &*found->second : nullptr;
    }

    std::span<const std::byte> base_;
    std::uint64_t recordNumber_;
    std::u16string_view streamName_;
    const RecordSource& source_;
    std::map<std::uint64_t, std::optional<std::vector<std::byte>>> extensions_;
};

// Replaces the base record's pieces of the stream by those its attribute list names,
// gathers the pieces named behind the end of a cut list into `behind`, and adds the named
// streams kept in extension records.
LayoutProblem ReadThroughList(std::span<const std::byte> base, std::uint64_t recordNumber, std::u16string_view streamName,
                              const RecordSource& source, BaseAttributes& found, std::vector<Piece>& behind)
{
    found.Pieces.clear();
    const auto listBytes = AttributeListBytes(base, *found.List, source);
    if (!listBytes) return LayoutProblem::Unusable;
    ListedPieces listed(base, recordNumber, streamName, source);
    const auto wanted = [&](std::u16string_view name) { return name == streamName; };
    if (!listed.Collect(EntriesOf(listBytes->Value(), AttributeType::Data, wanted), found.Pieces))
        return LayoutProblem::ExtensionMismatch;
    // ntfs-3g, when it takes a name out of a file it deletes, cuts the list's size by
    // that name's entry but leaves the list's clusters as they were: the entries
    // behind the new end still say where the last pieces of the data lie. They are
    // taken only for a deleted file whose runs stop short without them.
    if (!IsRecordInUse(LittleEndianReader(base)) && !listBytes->Behind().empty())
        listed.Collect(EntriesOf(listBytes->Behind(), AttributeType::Data, wanted), behind);
    if (streamName.empty())
        listed.AddNamedStreams(
            EntriesOf(listBytes->Value(), AttributeType::Data, [](std::u16string_view name) { return !name.empty(); }),
            found.Named);
    return LayoutProblem::None;
}

// The times and the encryption flag of $STANDARD_INFORMATION, when it is resident.
void ReadStandardInformation(std::span<const std::byte> base, const Attribute& attribute, StreamLayout& layout)
{
    if (attribute.NonResident) return;
    const LittleEndianReader value(ResidentValue(base, attribute));
    layout.Modified = value.U64(StandardInformationField::Modified);
    layout.Accessed = value.U64(StandardInformationField::Accessed);
    if (value.U32(StandardInformationField::FileAttributes).value_or(0) & EncryptedFileAttribute) layout.Encrypted = true;
}

} // namespace

LayoutResult DecodeStreamLayout(std::span<const std::byte> record, std::uint64_t recordNumber,
                                std::u16string_view streamName, const RecordSource& source)
{
    LayoutResult result;
    const auto failed = [&](LayoutProblem problem) {
        result.Problem = problem;
        return result;
    };
    const auto base = FixedCopy(record);
    if (!base) return failed(LayoutProblem::Unusable);
    BaseAttributes found = ReadBaseAttributes(*base, streamName);
    if (!found.Walked && found.Pieces.empty()) return failed(LayoutProblem::Unusable);

    std::vector<Piece> behind; // pieces named behind the end of a cut list
    if (found.List) {
        if (const LayoutProblem problem = ReadThroughList(*base, recordNumber, streamName, source, found, behind);
            problem != LayoutProblem::None)
            return failed(problem);
    } else if (found.Pieces.empty() && found.LastNamed) {
        found.Pieces.push_back(ReadPiece(*base, *found.LastNamed));
    }
    if (std::none_of(found.Pieces.begin(), found.Pieces.end(), [](const Piece& p) { return p.LowestVCN == 0; }))
        return failed(LayoutProblem::NoData);

    result.Layout = AssembleWithTail(found.Pieces, behind, source.ClusterBytes);
    result.Layout.NamedStreams = std::move(found.Named);
    if (found.StandardInformation) ReadStandardInformation(*base, *found.StandardInformation, result.Layout);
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
    for (const ListEntry& entry : EntriesOf(listBytes->Value(), type, [](std::u16string_view name) { return name.empty(); })) {
        if (entry.Segment == recordNumber) continue;
        auto extension = FixedCopy(source.RecordAt(entry.Segment));
        if (extension && BelongsTo(*extension, recordNumber, entry.Sequence)) return extension;
    }
    return std::nullopt;
}

} // namespace velmora
