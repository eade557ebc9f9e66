#include "RecordBuilder.h"

#include <stdexcept>

namespace velmora::test {

std::vector<std::byte> Bytes(std::initializer_list<int> values)
{
    std::vector<std::byte> bytes;
    for (int value : values) bytes.push_back(static_cast<std::byte>(value));
    return bytes;
}

void PutLE(std::vector<std::byte>& bytes, std::size_t offset, std::uint64_t value, std::size_t width)
{
    if (offset + width > bytes.size()) bytes.resize(offset + width);
    for (std::size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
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
RecordBuilder& RecordBuilder::Signature(const char (&text)[5])
{
    for (int i = 0; i < 4; ++i) signature_[i] = text[i];
    return *this;
}

RecordBuilder& RecordBuilder::Resident(std::uint32_t type, const std::vector<std::byte>& value,
                                       const std::u16string& name)
{
    const std::size_t valueOffset = Align8(0x18 + 2 * name.size());
    std::vector<std::byte> attribute(Align8(valueOffset + value.size()));
    PutLE(attribute, 0x00, type, 4);
    PutLE(attribute, 0x04, attribute.size(), 4);
    PutLE(attribute, 0x08, 0, 1);
    PutLE(attribute, 0x09, name.size(), 1);
    PutLE(attribute, 0x0A, 0x18, 2);
    PutLE(attribute, 0x10, value.size(), 4);
    PutLE(attribute, 0x14, valueOffset, 2);
    PutName(attribute, 0x18, name);
    std::copy(value.begin(), value.end(), attribute.begin() + static_cast<std::ptrdiff_t>(valueOffset));
    attributes_.push_back(attribute);
    return *this;
}

RecordBuilder& RecordBuilder::NonResident(std::uint32_t type, std::uint64_t realSize,
                                          const std::vector<std::byte>& runList, const std::u16string& name)
{
    const std::size_t runOffset = Align8(0x40 + 2 * name.size());
    std::vector<std::byte> attribute(Align8(runOffset + runList.size() + 1));
    PutLE(attribute, 0x00, type, 4);
    PutLE(attribute, 0x04, attribute.size(), 4);
    PutLE(attribute, 0x08, 1, 1);
    PutLE(attribute, 0x09, name.size(), 1);
    PutLE(attribute, 0x0A, 0x40, 2);
    PutLE(attribute, 0x20, runOffset, 2);
    PutLE(attribute, 0x28, realSize, 8);
    PutLE(attribute, 0x30, realSize, 8);
    PutLE(attribute, 0x38, realSize, 8);
    PutName(attribute, 0x40, name);
    std::copy(runList.begin(), runList.end(), attribute.begin() + static_cast<std::ptrdiff_t>(runOffset));
    attributes_.push_back(attribute);
    return *this;
}

RecordBuilder& RecordBuilder::FileName(std::uint64_t parentRecord, std::uint16_t parentSequence,
                                       const std::u16string& name, std::uint8_t nameSpace)
{
    std::vector<std::byte> value(0x42 + 2 * name.size());
    PutLE(value, 0x00, parentRecord, 6);
    PutLE(value, 0x06, parentSequence, 2);
    PutLE(value, 0x40, name.size(), 1);
    PutLE(value, 0x41, nameSpace, 1);
    PutName(value, 0x42, name);
    return Resident(0x30, value);
}

RecordBuilder& RecordBuilder::StandardInformation(std::uint64_t created)
{
    std::vector<std::byte> value(0x48);
    PutLE(value, 0x00, created, 8);
    return Resident(0x10, value);
}

RecordBuilder& RecordBuilder::Raw(const std::vector<std::byte>& attribute)
{
    attributes_.push_back(attribute);
    return *this;
}

std::size_t RecordBuilder::FirstAttributeOffset() const
{
    return Align8(UpdateSequenceOffset + 2 * (recordSize_ / 512 + 1));
}

std::vector<std::byte> RecordBuilder::Layout() const
{
    std::vector<std::byte> record(recordSize_);
    for (int i = 0; i < 4; ++i) record[static_cast<std::size_t>(i)] = static_cast<std::byte>(signature_[i]);
    PutLE(record, 0x04, UpdateSequenceOffset, 2);
    PutLE(record, 0x06, recordSize_ / 512 + 1, 2);
    PutLE(record, 0x10, sequence_, 2);
    PutLE(record, 0x12, 1, 2);
    PutLE(record, 0x14, FirstAttributeOffset(), 2);
    PutLE(record, 0x16, flags_, 2);
    PutLE(record, 0x1C, recordSize_, 4);

    std::size_t position = FirstAttributeOffset();
    for (const auto& attribute : attributes_) {
        if (position + attribute.size() > recordSize_) throw std::length_error("record too small");
        std::copy(attribute.begin(), attribute.end(), record.begin() + static_cast<std::ptrdiff_t>(position));
        position += attribute.size();
    }
    if (position + 8 <= recordSize_) {
        PutLE(record, position, 0xFFFFFFFF, 4);
        PutLE(record, position + 4, 0, 4);
        PutLE(record, 0x18, position + 8, 4);
    }
    return record;
}

std::vector<std::byte> RecordBuilder::BuildWithoutUpdateSequence() const { return Layout(); }

std::vector<std::byte> RecordBuilder::Build() const
{
    std::vector<std::byte> record = Layout();
    constexpr std::uint16_t updateSequenceNumber = 0x0007;
    PutLE(record, UpdateSequenceOffset, updateSequenceNumber, 2);
    for (std::size_t i = 1; i <= recordSize_ / 512; ++i) {
        const std::size_t end = 512 * i - 2;
        record[UpdateSequenceOffset + 2 * i] = record[end];
        record[UpdateSequenceOffset + 2 * i + 1] = record[end + 1];
        PutLE(record, end, updateSequenceNumber, 2);
    }
    return record;
}

} // namespace velmora::test
