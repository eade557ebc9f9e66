#pragma once

#include "volume/LittleEndianReader.h"

namespace velmora {

namespace detail {
inline constexpr std::uint8_t DosNameSpace = 2;
}

template <typename Step>
AttributeWalk WalkAttributes(std::span<const std::byte> record, std::size_t position, RecordAttributes& found,
                             Step&& step)
{
    const LittleEndianReader reader(record);
    std::size_t dosName = NoAttribute, namedData = NoAttribute;
    for (;;) {
        if (!step()) return AttributeWalk::Stopped;
        // The end marker ends the walk whatever follows it.
        if (reader.U32(position) == 0xFFFFFFFFu) break;
        auto type = reader.U8(position);
        auto length = reader.U16(position + 4);
        if (!length || *length == 0) return AttributeWalk::Damaged;
        switch (*type) {
        case 0x10: found.StandardInformation = position; break;
        case 0x30:
            if (reader.U8(position + 0x59) == detail::DosNameSpace) dosName = position;
            else found.FileName = position;
            break;
        case 0x80:
            if (reader.U8(position + 0x09).value_or(1) == 0) found.Data = position;
            else namedData = position;
            break;
        case 0x90:
        case 0xA0: found.IsFolder = true; break;
        default: break;
        }
        if (*type > 0xA0) break;
        position += *length;
    }
    if (found.FileName == NoAttribute) found.FileName = dosName;
    if (found.Data == NoAttribute) found.Data = namedData;
    return AttributeWalk::Complete;
}

inline bool ReadFileName(std::span<const std::byte> record, std::size_t attribute, FileNameFields& fields)
{
    const LittleEndianReader reader(record);
    auto parent = reader.U64(attribute + 0x18);
    auto length = reader.U8(attribute + 0x58);
    if (!parent || !length || !reader.Has(attribute + 0x5A, 2 * std::size_t{*length})) return false;
    fields.ParentRecord = *parent & 0xFFFF'FFFF'FFFFull;
    fields.ParentSequence = static_cast<std::uint16_t>(*parent >> 48);
    fields.Name.resize(*length);
    for (std::size_t i = 0; i < *length; ++i) fields.Name[i] = static_cast<char16_t>(*reader.U16(attribute + 0x5A + 2 * i));
    return true;
}

} // namespace velmora
