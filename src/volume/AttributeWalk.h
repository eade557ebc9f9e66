#pragma once

// The one walk over a file record's attributes, and what the scan, the decoders and the
// live-folder index read on it. Header-only and allocation-free: the scan runs it for
// every record of the MFT.

#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velmora {

enum class WalkOutcome : std::uint8_t {
    Ok,      // the end marker, or the first attribute past the types Velmora reads
    Damaged, // a header or an attribute reaches past the record, or is shorter than a header
    Stopped, // the visitor asked to stop
};

// Attributes of a type above this hold nothing Velmora reads; the walk ends after the
// first of them, so the records a damaged chain would lead on from are never read.
inline constexpr std::uint32_t LastAttributeTypeRead = AttributeType::IndexAllocation;

// One attribute as the walk met it: the whole of it, Length bytes from Position, lies
// inside the record, and Length is at least a resident header.
struct AttributeHeader {
    std::uint32_t Type = 0;
    std::size_t Position = 0;
    std::uint32_t Length = 0;
};

// Calls visit(header) for each attribute of `record` in chain order, from the first
// attribute the record header names; a visitor returns false to stop.
template <typename Visit>
WalkOutcome WalkAttributes(std::span<const std::byte> record, Visit&& visit)
{
    const LittleEndianReader reader(record);
    std::size_t position = reader.U16(RecordField::FirstAttribute).value_or(record.size());
    for (;;) {
        const auto type = reader.U32(position + AttributeField::Type);
        if (!type) return WalkOutcome::Damaged;
        // The end marker ends the walk whatever follows it.
        if (*type == AttributeEndMarker) return WalkOutcome::Ok;
        const auto length = reader.U32(position + AttributeField::Length);
        if (!length || *length < AttributeField::ResidentHeaderSize || !reader.Has(position, *length))
            return WalkOutcome::Damaged;
        if (!visit(AttributeHeader{*type, position, *length})) return WalkOutcome::Stopped;
        if (*type > LastAttributeTypeRead) return WalkOutcome::Ok;
        position += *length;
    }
}

inline constexpr std::size_t NoAttribute = static_cast<std::size_t>(-1);

// Where the attributes the scan and the decoder read lie inside one file record.
struct RecordAttributes {
    std::size_t StandardInformation = NoAttribute;
    std::size_t FileName = NoAttribute; // the last name that is not a DOS-only alias, else the alias
    std::size_t Data = NoAttribute;     // the last unnamed data, else the last named stream
    std::size_t AttributeList = NoAttribute; // where the file's other attributes are listed
    bool IsFolder = false;              // has an index root or an index allocation
};

// Walks `record` and notes where its attributes lie. `step` runs before each attribute
// and returns false to stop (the scan pumps events and checks for a Stop there). On a
// damaged chain `found` holds what lay before the damage.
template <typename Step>
WalkOutcome FindRecordAttributes(std::span<const std::byte> record, RecordAttributes& found, Step&& step)
{
    const LittleEndianReader reader(record);
    std::size_t dosName = NoAttribute, namedData = NoAttribute;
    const WalkOutcome outcome = WalkAttributes(record, [&](const AttributeHeader& attribute) {
        if (!step()) return false;
        const std::size_t position = attribute.Position;
        switch (attribute.Type) {
        case AttributeType::StandardInformation: found.StandardInformation = position; break;
        case AttributeType::AttributeList: found.AttributeList = position; break;
        case AttributeType::FileName:
            if (reader.U8(position + ResidentValueStart + FileNameField::NameSpace) == DosNameSpace) dosName = position;
            else found.FileName = position;
            break;
        case AttributeType::Data:
            if (reader.U8(position + AttributeField::NameLength).value_or(1) == 0) found.Data = position;
            else namedData = position;
            break;
        case AttributeType::IndexRoot:
        case AttributeType::IndexAllocation: found.IsFolder = true; break;
        default: break;
        }
        return true;
    });
    if (found.FileName == NoAttribute) found.FileName = dosName;
    if (found.Data == NoAttribute) found.Data = namedData;
    return outcome;
}

// The fields of a $FILE_NAME attribute that Velmora reads.
struct FileNameFields {
    std::uint64_t ParentRecord = 0; // 48 bits
    std::uint16_t ParentSequence = 0;
    std::u16string Name;
};

// False when the name would reach past the record.
inline bool ReadFileName(std::span<const std::byte> record, std::size_t attribute, FileNameFields& fields)
{
    const LittleEndianReader reader(record);
    const std::size_t value = attribute + ResidentValueStart;
    const auto parent = reader.U64(value + FileNameField::ParentReference);
    const auto length = reader.U8(value + FileNameField::NameLength);
    if (!parent || !length || !reader.Has(value + FileNameField::Name, 2 * std::size_t{*length})) return false;
    fields.ParentRecord = ReferencedRecord(*parent);
    fields.ParentSequence = ReferencedSequence(*parent);
    fields.Name.resize(*length);
    for (std::size_t i = 0; i < *length; ++i)
        fields.Name[i] = static_cast<char16_t>(*reader.U16(value + FileNameField::Name + 2 * i));
    return true;
}

} // namespace velmora
