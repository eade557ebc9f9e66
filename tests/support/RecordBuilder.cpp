/*
 * Assembles NTFS file records in memory from parts that a test chooses. Each attribute call
 * encodes a complete attribute, header included, and queues it; the calls for header fields only
 * store a value. Nothing is placed in a record until it is built, so header fields may be set at
 * any point, while attributes appear in the order they were added. Building lays out the header,
 * the attributes and the end marker, and then, if wanted, applies the update sequence over the
 * finished bytes. Building leaves the builder unchanged, so it can be extended and built again.
 */
#include "RecordBuilder.h"

#include "volume/RecordLayout.h"

#include <stdexcept>

namespace velmora::test {

// Takes ints so that tests can write plain literals; only the low eight bits of each are kept.
std::vector<std::byte> Bytes(std::initializer_list<int> values)
{
    std::vector<std::byte> bytes;
    for (int value : values) bytes.push_back(static_cast<std::byte>(value));
    return bytes;
}

// Writes the low `width` bytes of the value, lowest first, and grows the buffer with zeros when
// the field ends past it. The width may be at most 8, the size of the value. Callers that need a
// fixed size must keep their offsets inside it.
void PutLE(std::vector<std::byte>& bytes, std::size_t offset, std::uint64_t value, std::size_t width)
{
    if (offset + width > bytes.size()) bytes.resize(offset + width);
    for (std::size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

void AddListEntry(std::vector<std::byte>& list, std::uint32_t type, const std::u16string& name,
                  std::uint64_t record, std::uint16_t sequence, std::uint16_t id, std::uint64_t lowestVcn)
{
    const std::size_t at = list.size();
    const std::size_t nameAt = AttributeListField::MinimumLength;
    // Entries are padded to a multiple of 8, so the next one, appended at the list's end, starts
    // aligned.
    const std::size_t length = (nameAt + 2 * name.size() + 7) & ~std::size_t{7};
    // Writing the last byte first grows the list to the entry's full length, which leaves the
    // padding and any field not set below at zero.
    PutLE(list, at + length - 1, 0, 1);
    PutLE(list, at + AttributeListField::Type, type, 4);
    PutLE(list, at + AttributeListField::Length, length, 2);
    PutLE(list, at + AttributeListField::NameLength, name.size(), 1);
    PutLE(list, at + AttributeListField::NameOffset, nameAt, 1);
    PutLE(list, at + AttributeListField::LowestVCN, lowestVcn, 8);
    // The shift binds tighter than the or: the sequence goes above the record number, which must
    // fit below the shift.
    PutLE(list, at + AttributeListField::Record, record | std::uint64_t{sequence} << ReferenceSequenceShift, 8);
    PutLE(list, at + AttributeListField::Id, id, 2);
    for (std::size_t i = 0; i < name.size(); ++i) PutLE(list, at + nameAt + 2 * i, name[i], 2);
}

namespace {

std::size_t Align8(std::size_t value) { return (value + 7) & ~std::size_t{7}; }

void PutName(std::vector<std::byte>& bytes, std::size_t offset, const std::u16string& name)
{
    for (std::size_t i = 0; i < name.size(); ++i) PutLE(bytes, offset + 2 * i, name[i], 2);
}

} // namespace

RecordBuilder::RecordBuilder(std::size_t recordSize) : recordSize_(recordSize) {}

RecordBuilder& RecordBuilder::Flags(std::uint16_t flags) { flags_ = flags; return *this; }
RecordBuilder& RecordBuilder::Sequence(std::uint16_t sequence) { sequence_ = sequence; return *this; }
RecordBuilder& RecordBuilder::BaseRecord(std::uint64_t reference) { baseReference_ = reference; return *this; }
// The array of five admits a four-character literal with its terminator, which is not copied.
RecordBuilder& RecordBuilder::Signature(const char (&text)[5])
{
    for (int i = 0; i < 4; ++i) signature_[i] = text[i];
    return *this;
}

// The value starts at the first multiple of 8 after the name, and the whole attribute is padded to
// 8 as well. An unnamed 5-byte value starts at 0x18 and makes a 32-byte attribute, while the value
// length field still says 5.
RecordBuilder& RecordBuilder::Resident(std::uint32_t type, const std::vector<std::byte>& value,
                                       const std::u16string& name)
{
    const std::size_t valueOffset = Align8(AttributeField::ResidentHeaderSize + 2 * name.size());
    std::vector<std::byte> attribute(Align8(valueOffset + value.size()));
    PutLE(attribute, AttributeField::Type, type, 4);
    PutLE(attribute, AttributeField::Length, attribute.size(), 4);
    PutLE(attribute, AttributeField::NonResident, 0, 1);
    PutLE(attribute, AttributeField::NameLength, name.size(), 1);
    PutLE(attribute, AttributeField::NameOffset, AttributeField::ResidentHeaderSize, 2);
    PutLE(attribute, AttributeField::ValueLength, value.size(), 4);
    PutLE(attribute, AttributeField::ValueOffset, valueOffset, 2);
    PutName(attribute, AttributeField::ResidentHeaderSize, name);
    std::copy(value.begin(), value.end(), attribute.begin() + static_cast<std::ptrdiff_t>(valueOffset));
    attributes_.push_back(attribute);
    return *this;
}

RecordBuilder& RecordBuilder::NonResident(std::uint32_t type, std::uint64_t realSize,
                                          const std::vector<std::byte>& runList, const std::u16string& name)
{
    const std::size_t runOffset = Align8(AttributeField::NonResidentHeaderSize + 2 * name.size());
    // The extra byte guarantees a zero after the run list, which is what ends it. Without it, a
    // list of exactly 8 bytes would fill the attribute and a reader would run on into the next
    // one.
    std::vector<std::byte> attribute(Align8(runOffset + runList.size() + 1));
    PutLE(attribute, AttributeField::Type, type, 4);
    PutLE(attribute, AttributeField::Length, attribute.size(), 4);
    PutLE(attribute, AttributeField::NonResident, 1, 1);
    PutLE(attribute, AttributeField::NameLength, name.size(), 1);
    PutLE(attribute, AttributeField::NameOffset, AttributeField::NonResidentHeaderSize, 2);
    PutLE(attribute, AttributeField::RunListOffset, runOffset, 2);
    // All three sizes get the same number; the allocated size is not rounded up to whole clusters.
    PutLE(attribute, AttributeField::AllocatedSize, realSize, 8);
    PutLE(attribute, AttributeField::RealSize, realSize, 8);
    PutLE(attribute, AttributeField::ValidSize, realSize, 8);
    PutName(attribute, AttributeField::NonResidentHeaderSize, name);
    std::copy(runList.begin(), runList.end(), attribute.begin() + static_cast<std::ptrdiff_t>(runOffset));
    attributes_.push_back(attribute);
    return *this;
}

RecordBuilder& RecordBuilder::FileName(std::uint64_t parentRecord, std::uint16_t parentSequence,
                                       const std::u16string& name, std::uint8_t nameSpace)
{
    std::vector<std::byte> value(FileNameField::Name + 2 * name.size());
    // The reference is one 8-byte field: the record number in the low 6 bytes, the sequence in the
    // high 2.
    PutLE(value, FileNameField::ParentReference, parentRecord, 6);
    PutLE(value, FileNameField::ParentReference + 6, parentSequence, 2);
    PutLE(value, FileNameField::NameLength, name.size(), 1);
    PutLE(value, FileNameField::NameSpace, nameSpace, 1);
    PutName(value, FileNameField::Name, name);
    return Resident(AttributeType::FileName, value);
}

RecordBuilder& RecordBuilder::StandardInformation(std::uint64_t created, std::uint32_t fileAttributes, std::uint64_t changed)
{
    constexpr std::size_t StandardInformationSize = 0x48; // with the fields NTFS 3 added
    // Fields not written below, such as the other times, stay zero.
    std::vector<std::byte> value(StandardInformationSize);
    PutLE(value, StandardInformationField::Created, created, 8);
    PutLE(value, StandardInformationField::Changed, changed, 8);
    PutLE(value, StandardInformationField::FileAttributes, fileAttributes, 4);
    return Resident(AttributeType::StandardInformation, value);
}

// Changes the queued bytes of the latest attribute, so it must follow directly on the call that
// added it; with none queued it throws.
RecordBuilder& RecordBuilder::LastAttributeFlags(std::uint16_t flags)
{
    if (attributes_.empty()) throw std::logic_error("no attribute to flag");
    PutLE(attributes_.back(), AttributeField::Flags, flags, 2);
    return *this;
}

// No padding is added: a length that is not a multiple of 8 leaves the attributes after it
// unaligned.
RecordBuilder& RecordBuilder::Raw(const std::vector<std::byte>& attribute)
{
    attributes_.push_back(attribute);
    return *this;
}

// The update sequence array holds the number itself and one saved word per 512-byte stride. A
// 1024-byte record needs 3 words, so the array ends at 0x36 and the attributes start at 0x38.
std::size_t RecordBuilder::FirstAttributeOffset() const
{
    return Align8(UpdateSequenceOffset + 2 * (recordSize_ / 512 + 1));
}

std::vector<std::byte> RecordBuilder::Layout() const
{
    std::vector<std::byte> record(recordSize_);
    for (int i = 0; i < 4; ++i) record[static_cast<std::size_t>(i)] = static_cast<std::byte>(signature_[i]);
    PutLE(record, RecordField::UpdateSequenceOffset, UpdateSequenceOffset, 2);
    PutLE(record, RecordField::UpdateSequenceCount, recordSize_ / 512 + 1, 2);
    PutLE(record, RecordField::SequenceNumber, sequence_, 2);
    PutLE(record, RecordField::HardLinkCount, 1, 2);
    PutLE(record, RecordField::FirstAttribute, FirstAttributeOffset(), 2);
    PutLE(record, RecordField::Flags, flags_, 2);
    PutLE(record, RecordField::BaseReference, baseReference_, 8);
    PutLE(record, RecordField::BytesAllocated, recordSize_, 4);

    std::size_t position = FirstAttributeOffset();
    for (const auto& attribute : attributes_) {
        // Throws rather than letting the copy run past the record's end.
        if (position + attribute.size() > recordSize_) throw std::length_error("record too small");
        std::copy(attribute.begin(), attribute.end(), record.begin() + static_cast<std::ptrdiff_t>(position));
        position += attribute.size();
    }
    // The marker needs 8 bytes. In a 1024-byte record the attributes may take up to 960 bytes and
    // still leave room; if they take more, no marker is written and the bytes in use stay zero.
    if (position + 8 <= recordSize_) {
        PutLE(record, position + AttributeField::Type, AttributeEndMarker, 4);
        PutLE(record, position + AttributeField::Length, 0, 4);
        PutLE(record, RecordField::BytesInUse, position + 8, 4);
    }
    return record;
}

// The update sequence array is reserved but left zero, so this differs from Build's result there
// as well as at the stride ends.
std::vector<std::byte> RecordBuilder::BuildWithoutUpdateSequence() const { return Layout(); }

std::vector<std::byte> RecordBuilder::Build() const
{
    std::vector<std::byte> record = Layout();
    constexpr std::uint16_t updateSequenceNumber = 0x0007;
    PutLE(record, UpdateSequenceOffset, updateSequenceNumber, 2);
    // Runs after the layout is complete, since it saves the final last two bytes of each stride
    // before overwriting them. For 1024 bytes, the words at 510 and 1022 move to 0x32 and 0x34.
    for (std::size_t i = 1; i <= recordSize_ / 512; ++i) {
        const std::size_t end = 512 * i - 2;
        record[UpdateSequenceOffset + 2 * i] = record[end];
        record[UpdateSequenceOffset + 2 * i + 1] = record[end + 1];
        PutLE(record, end, updateSequenceNumber, 2);
    }
    return record;
}

} // namespace velmora::test
