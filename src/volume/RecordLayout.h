#pragma once

// Where NTFS keeps the fields Velmora reads: the boot sector, the file-record header,
// the attribute header and the resident attributes it looks into. Offsets are in
// bytes from the start of the structure named; every read goes through
// LittleEndianReader, which checks that the field lies inside its buffer.

#include "volume/LittleEndianReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

namespace BootSectorField {
inline constexpr std::size_t BytesPerSector = 0x0B;    // u16
inline constexpr std::size_t SectorsPerCluster = 0x0D; // u8
inline constexpr std::size_t TotalSectors = 0x28;      // u64
inline constexpr std::size_t MFTCluster = 0x30;        // u64
inline constexpr std::size_t MFTMirrorCluster = 0x38;  // u64
} // namespace BootSectorField

namespace RecordField {
inline constexpr std::size_t Signature = 0x00;            // "FILE"
inline constexpr std::size_t UpdateSequenceOffset = 0x04; // u16
inline constexpr std::size_t UpdateSequenceCount = 0x06;  // u16
inline constexpr std::size_t SequenceNumber = 0x10;       // u16
inline constexpr std::size_t FirstAttribute = 0x14;       // u16
inline constexpr std::size_t Flags = 0x16;                // u16
} // namespace RecordField

inline constexpr std::uint16_t InUseFlag = 0x0001;

// A file reference: the record number in the low 48 bits, its sequence number above.
inline constexpr std::uint64_t ReferenceRecordMask = 0xFFFF'FFFF'FFFFull;
inline constexpr unsigned ReferenceSequenceShift = 48;

namespace AttributeField {
inline constexpr std::size_t Type = 0x00;        // u32; every type Velmora reads fits its low byte
inline constexpr std::size_t Length = 0x04;      // u32; records are far below 64 KiB, so u16 is read
inline constexpr std::size_t NonResident = 0x08; // u8, 0 for resident
inline constexpr std::size_t NameLength = 0x09;  // u8, 0 for the unnamed stream
inline constexpr std::size_t HeaderSize = 0x10;  // the fields above, and the smallest header
// Resident attributes.
inline constexpr std::size_t ValueLength = 0x10; // u32; a value fits a record, so u16 is read
inline constexpr std::size_t ValueOffset = 0x14; // u16
// Non-resident attributes.
inline constexpr std::size_t RunListOffset = 0x20; // u16
inline constexpr std::size_t RealSize = 0x30;      // u64
} // namespace AttributeField

// The end of a record's attribute chain: a type of all ones.
inline constexpr std::uint32_t AttributeEndMarker = 0xFFFF'FFFFu;

namespace AttributeType {
inline constexpr std::uint8_t StandardInformation = 0x10;
inline constexpr std::uint8_t FileName = 0x30;
inline constexpr std::uint8_t Data = 0x80;
inline constexpr std::uint8_t IndexRoot = 0x90;
inline constexpr std::uint8_t IndexAllocation = 0xA0;
} // namespace AttributeType

// $STANDARD_INFORMATION and $FILE_NAME are resident and unnamed, so their values start
// right after the resident header. The offsets below are from the attribute's start.
inline constexpr std::size_t ResidentValueStart = 0x18;

namespace StandardInformationField {
inline constexpr std::size_t Created = ResidentValueStart + 0x00; // u64 FILETIME
} // namespace StandardInformationField

namespace FileNameField {
inline constexpr std::size_t ParentReference = ResidentValueStart + 0x00; // u64 file reference
inline constexpr std::size_t NameLength = ResidentValueStart + 0x40;      // u8, in UTF-16 units
inline constexpr std::size_t NameSpace = ResidentValueStart + 0x41;       // u8
inline constexpr std::size_t Name = ResidentValueStart + 0x42;            // UTF-16LE
} // namespace FileNameField

// The name space of a DOS-only 8.3 alias, which another name of the file spells in full.
inline constexpr std::uint8_t DosNameSpace = 2;

// A run-list header byte: the size of the run's length field in its low nibble, the
// size of its offset field in its high nibble.
inline constexpr unsigned RunLengthSizeMask = 0x0F;
inline constexpr unsigned RunOffsetSizeShift = 4;

// Whether `record` starts as a file record does ("FI" of "FILE"; the scan has always
// accepted any record that starts so).
inline bool HasRecordSignature(std::span<const std::byte> record)
{
    return record.size() >= 2 && record[RecordField::Signature] == std::byte{'F'} &&
           record[RecordField::Signature + 1] == std::byte{'I'};
}

// Whether the record's header marks it in use; a header too short to say reads as in use,
// so that nothing is taken for deleted on no evidence.
inline bool IsRecordInUse(const LittleEndianReader& record)
{
    return record.U8(RecordField::Flags).value_or(InUseFlag) & InUseFlag;
}

} // namespace velmora
