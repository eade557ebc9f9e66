#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velmora {

inline constexpr std::size_t NoAttribute = static_cast<std::size_t>(-1);

// Where the attributes that the scan reads lie inside one file record.
struct RecordAttributes {
    std::size_t StandardInformation = NoAttribute; // 0x10
    std::size_t FileName = NoAttribute;            // 0x30: the last name that is not a DOS-only alias
    std::size_t Data = NoAttribute;                // 0x80: the unnamed data, else the last named stream
    bool IsFolder = false;                         // has an index root (0x90) or allocation (0xA0)
};

enum class AttributeWalk { Complete, Damaged, Stopped };

// Walks the attribute chain of a record. Every header must lie inside the record and
// have a nonzero length; the walk ends at the end marker or after the first attribute
// whose type byte is above 0xA0. `step` runs before each attribute and returns false to
// stop (the scan pumps events and checks for a Stop there).
template <typename Step>
AttributeWalk WalkAttributes(std::span<const std::byte> record, std::size_t position, RecordAttributes& found,
                             Step&& step);

// The fields of a $FILE_NAME attribute (content 0x18 bytes in) that the scan reads.
struct FileNameFields {
    std::uint64_t ParentRecord = 0; // 48 bits
    std::uint16_t ParentSequence = 0;
    std::u16string Name;
};
// Nothing when the name would reach past the record.
bool ReadFileName(std::span<const std::byte> record, std::size_t attribute, FileNameFields& fields);

} // namespace velmora

#include "scan/RecordAttributes.inl"
