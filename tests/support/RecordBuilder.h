#pragma once

// Builds NTFS file records byte by byte for tests: a header, attributes, the end marker
// and a real update sequence, so the stride ends only read right after the fixups.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace velmora::test {

std::vector<std::byte> Bytes(std::initializer_list<int> values);

class RecordBuilder {
public:
    explicit RecordBuilder(std::size_t recordSize = 1024);

    RecordBuilder& Flags(std::uint16_t flags);
    RecordBuilder& Sequence(std::uint16_t sequence);
    RecordBuilder& Signature(const char (&text)[5]);
    // The file reference of the base record, which makes this an extension record.
    RecordBuilder& BaseRecord(std::uint64_t reference);

    // A resident attribute whose value starts 0x18 bytes in (0x18 + 2 * name length when named).
    RecordBuilder& Resident(std::uint32_t type, const std::vector<std::byte>& value,
                            const std::u16string& name = {});
    // A non-resident attribute with its real size and raw run list.
    RecordBuilder& NonResident(std::uint32_t type, std::uint64_t realSize,
                               const std::vector<std::byte>& runList, const std::u16string& name = {});
    // A $FILE_NAME value: parent reference (record and sequence), name and namespace byte.
    RecordBuilder& FileName(std::uint64_t parentRecord, std::uint16_t parentSequence,
                            const std::u16string& name, std::uint8_t nameSpace = 1);
    // A $STANDARD_INFORMATION value with the given creation time (FILETIME), file
    // attributes and time of the record's last change.
    RecordBuilder& StandardInformation(std::uint64_t created, std::uint32_t fileAttributes = 0, std::uint64_t changed = 0);
    // The flags word (compressed, encrypted, ...) of the attribute added last.
    RecordBuilder& LastAttributeFlags(std::uint16_t flags);
    // Raw bytes appended as one attribute as they stand (for damaged headers).
    RecordBuilder& Raw(const std::vector<std::byte>& attribute);

    // The record with its end marker and update sequence applied (stride ends replaced
    // by the sequence number, the originals moved into the array).
    std::vector<std::byte> Build() const;
    // The record as it reads after the fixups, for comparisons.
    std::vector<std::byte> BuildWithoutUpdateSequence() const;

    static constexpr std::size_t UpdateSequenceOffset = 0x30;
    std::size_t FirstAttributeOffset() const;

private:
    std::vector<std::byte> Layout() const;

    std::size_t recordSize_;
    std::uint16_t flags_ = 0;
    std::uint16_t sequence_ = 1;
    std::uint64_t baseReference_ = 0;
    char signature_[4] = {'F', 'I', 'L', 'E'};
    std::vector<std::vector<std::byte>> attributes_;
};

void PutLE(std::vector<std::byte>& bytes, std::size_t offset, std::uint64_t value, std::size_t width);

// Appends one $ATTRIBUTE_LIST entry: the attribute's type, name, the record holding it
// (number and sequence), its id and the VCN its piece starts at.
void AddListEntry(std::vector<std::byte>& list, std::uint32_t type, const std::u16string& name,
                  std::uint64_t record, std::uint16_t sequence, std::uint16_t id = 0, std::uint64_t lowestVcn = 0);

} // namespace velmora::test
