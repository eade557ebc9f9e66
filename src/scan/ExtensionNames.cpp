#include "scan/ExtensionNames.h"

#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"

namespace velmora {

namespace {

// The name spaces NTFS knows: POSIX, Win32, DOS, and Win32 and DOS in one.
constexpr std::uint8_t LastNameSpace = 3;

// A $FILE_NAME value whose resident header lost its first eight bytes (type and length)
// to the end marker at `position`: its value length and offset must still describe
// exactly one name of at least one unit, lying inside the record.
std::optional<FileNameFields> LeftoverFileName(std::span<const std::byte> record, std::size_t position)
{
    const LittleEndianReader reader(record);
    const auto valueLength = reader.U32(position + AttributeField::ValueLength);
    const auto valueOffset = reader.U16(position + AttributeField::ValueOffset);
    const auto nameLength = reader.U8(position + ResidentValueStart + FileNameField::NameLength);
    const auto nameSpace = reader.U8(position + ResidentValueStart + FileNameField::NameSpace);
    if (!valueLength || valueOffset != ResidentValueStart || !nameLength || *nameLength == 0 || !nameSpace ||
        *nameSpace > LastNameSpace || *valueLength != FileNameField::Name + 2 * std::size_t{*nameLength} ||
        !reader.Has(position + ResidentValueStart, *valueLength))
        return std::nullopt;
    FileNameFields name;
    if (!ReadFileName(record, position, name) || name.ParentRecord == 0) return std::nullopt;
    return name;
}

} // namespace

std::optional<FileNameFields> ExtensionFileName(std::span<const std::byte> extension)
{
    RecordAttributes attributes;
    if (FindRecordAttributes(extension, attributes, [] { return true; }) != WalkOutcome::Ok) return std::nullopt;
    FileNameFields name;
    if (attributes.FileName != NoAttribute)
        return ReadFileName(extension, attributes.FileName, name) ? std::optional(name) : std::nullopt;
    // Only a record left with no attribute at all: anything else behind its end marker
    // is not the remains of a name.
    const LittleEndianReader reader(extension);
    const auto first = reader.U16(RecordField::FirstAttribute);
    if (!first || reader.U32(*first + AttributeField::Type) != AttributeEndMarker) return std::nullopt;
    return LeftoverFileName(extension, *first);
}

std::optional<FileNameFields> FileNameThroughList(std::span<const std::byte> record, std::uint64_t number,
                                                  const RecordSource& source)
{
    const auto extension = ExtensionHolding(record, number, AttributeType::FileName, source);
    if (!extension) return std::nullopt;
    return ExtensionFileName(*extension);
}

} // namespace velmora
