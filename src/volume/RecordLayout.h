#pragma once

// Where NTFS keeps the fields Velmora reads: the boot sector, the file-record header,
// the attribute header, the attribute list and the resident values it looks into.
// Offsets are in bytes from the start of the structure named; every read goes through
// LittleEndianReader, which checks that the field lies inside its buffer.

#include "volume/LittleEndianReader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

namespace BootSectorField {
inline constexpr std::size_t OemId = 0x03;                  // 8 bytes, NTFSOemId
inline constexpr std::size_t BytesPerSector = 0x0B;         // u16
inline constexpr std::size_t SectorsPerCluster = 0x0D;      // u8, see DecodeSectorsPerCluster
inline constexpr std::size_t TotalSectors = 0x28;           // u64
inline constexpr std::size_t MFTCluster = 0x30;             // u64
inline constexpr std::size_t MFTMirrorCluster = 0x38;       // u64
inline constexpr std::size_t ClustersPerFileRecord = 0x40;  // i8, see DecodeRecordBytes
inline constexpr std::size_t ClustersPerIndexRecord = 0x44; // i8, see DecodeRecordBytes
inline constexpr std::size_t SerialNumber = 0x48;           // u64, the same in the backup copy
} // namespace BootSectorField

// What an NTFS boot sector holds at BootSectorField::OemId.
inline constexpr std::string_view NTFSOemId = "NTFS    ";

// Whether `sector` bears NTFS's name where a boot sector has it; the one test of it.
inline bool HasNTFSOemId(std::span<const std::byte> sector)
{
    if (sector.size() < BootSectorField::OemId + NTFSOemId.size()) return false;
    for (std::size_t i = 0; i < NTFSOemId.size(); ++i)
        if (sector[BootSectorField::OemId + i] != static_cast<std::byte>(NTFSOemId[i])) return false;
    return true;
}

namespace RecordField {
inline constexpr std::size_t Signature = 0x00;            // "FILE"
inline constexpr std::size_t UpdateSequenceOffset = 0x04; // u16
inline constexpr std::size_t UpdateSequenceCount = 0x06;  // u16
inline constexpr std::size_t SequenceNumber = 0x10;       // u16
inline constexpr std::size_t HardLinkCount = 0x12;        // u16
inline constexpr std::size_t FirstAttribute = 0x14;       // u16
inline constexpr std::size_t Flags = 0x16;                // u16
inline constexpr std::size_t BytesInUse = 0x18;           // u32
inline constexpr std::size_t BytesAllocated = 0x1C;       // u32, the record size
inline constexpr std::size_t BaseReference = 0x20;        // u64 file reference; 0 in a base record
inline constexpr std::size_t RecordNumber = 0x2C;         // u32, NTFS 3.1: the record's own number
// The header with every field above: a shorter record is no file record.
inline constexpr std::size_t HeaderSize = 0x30;
} // namespace RecordField

// RecordField::Flags
inline constexpr std::uint16_t InUseFlag = 0x0001;
inline constexpr std::uint16_t FolderFlag = 0x0002;

// A file reference: the record number in the low 48 bits, its sequence number above.
inline constexpr std::uint64_t ReferenceRecordMask = 0xFFFF'FFFF'FFFFull;
inline constexpr unsigned ReferenceSequenceShift = 48;

inline constexpr std::uint64_t ReferencedRecord(std::uint64_t reference) { return reference & ReferenceRecordMask; }
inline constexpr std::uint16_t ReferencedSequence(std::uint64_t reference)
{
    return static_cast<std::uint16_t>(reference >> ReferenceSequenceShift);
}
inline constexpr std::uint64_t FileReference(std::uint64_t record, std::uint16_t sequence)
{
    return ReferencedRecord(record) | (std::uint64_t{sequence} << ReferenceSequenceShift);
}

// Records NTFS gives fixed numbers.
inline constexpr std::uint64_t VolumeRecordNumber = 3; // $Volume: the volume's name and version
inline constexpr std::uint64_t RootFolderRecord = 5;
inline constexpr std::uint64_t BitmapRecord = 6; // $Bitmap: which clusters are in use
// Records below this one describe the file system itself, or are kept by NTFS for it;
// the scan never examines them as files.
inline constexpr std::uint64_t FirstUserRecord = 28;

namespace AttributeField {
inline constexpr std::size_t Type = 0x00;        // u32
inline constexpr std::size_t Length = 0x04;      // u32, the whole attribute
inline constexpr std::size_t NonResident = 0x08; // u8, 0 for resident
inline constexpr std::size_t NameLength = 0x09;  // u8, in UTF-16 units; 0 for the unnamed stream
inline constexpr std::size_t NameOffset = 0x0A;  // u16
inline constexpr std::size_t Flags = 0x0C;       // u16
inline constexpr std::size_t Id = 0x0E;          // u16
// Resident attributes.
inline constexpr std::size_t ValueLength = 0x10; // u32; a value fits a record, so u16 is read where it is fast
inline constexpr std::size_t ValueOffset = 0x14; // u16
inline constexpr std::size_t ResidentHeaderSize = 0x18; // the smallest attribute
// Non-resident attributes.
inline constexpr std::size_t LowestVCN = 0x10;       // u64
inline constexpr std::size_t RunListOffset = 0x20;   // u16
inline constexpr std::size_t CompressionUnit = 0x22; // u8, log2 of the unit in clusters
inline constexpr std::size_t AllocatedSize = 0x28;   // u64, bytes of the clusters given to it
inline constexpr std::size_t RealSize = 0x30;        // u64, the data size in bytes
inline constexpr std::size_t ValidSize = 0x38;       // u64, bytes written; beyond reads as zeros
inline constexpr std::size_t NonResidentHeaderSize = 0x40; // its name follows, then the run list
} // namespace AttributeField

// AttributeField::Flags
inline constexpr std::uint16_t CompressedAttributeFlag = 0x0001;
inline constexpr std::uint16_t EncryptedAttributeFlag = 0x4000;

// The end of a record's attribute chain: a type of all ones.
inline constexpr std::uint32_t AttributeEndMarker = 0xFFFF'FFFFu;

namespace AttributeType {
inline constexpr std::uint32_t StandardInformation = 0x10;
inline constexpr std::uint32_t AttributeList = 0x20;
inline constexpr std::uint32_t FileName = 0x30;
inline constexpr std::uint32_t VolumeName = 0x60; // in $Volume: the label, UTF-16LE, resident
inline constexpr std::uint32_t Data = 0x80;
inline constexpr std::uint32_t IndexRoot = 0x90;
inline constexpr std::uint32_t IndexAllocation = 0xA0;
} // namespace AttributeType

// $STANDARD_INFORMATION and $FILE_NAME are resident and unnamed, so their values start
// right after the resident header; the scan reads them there without a look at the
// value offset. The fields below are offsets inside the value.
inline constexpr std::size_t ResidentValueStart = AttributeField::ResidentHeaderSize;

namespace StandardInformationField {
inline constexpr std::size_t Created = 0x00;        // u64 FILETIME
inline constexpr std::size_t Modified = 0x08;       // u64 FILETIME
inline constexpr std::size_t Changed = 0x10;        // u64 FILETIME: the record itself was last written
inline constexpr std::size_t Accessed = 0x18;       // u64 FILETIME
inline constexpr std::size_t FileAttributes = 0x20; // u32
} // namespace StandardInformationField

// StandardInformationField::FileAttributes
inline constexpr std::uint32_t EncryptedFileAttribute = 0x4000;

namespace FileNameField {
inline constexpr std::size_t ParentReference = 0x00; // u64 file reference
inline constexpr std::size_t NameLength = 0x40;      // u8, in UTF-16 units
inline constexpr std::size_t NameSpace = 0x41;       // u8
inline constexpr std::size_t Name = 0x42;            // UTF-16LE
} // namespace FileNameField

// The name space of a DOS-only 8.3 alias, which another name of the file spells in full.
inline constexpr std::uint8_t DosNameSpace = 2;

// One entry of an $ATTRIBUTE_LIST value: where one attribute of the file lies.
namespace AttributeListField {
inline constexpr std::size_t Type = 0x00;       // u32
inline constexpr std::size_t Length = 0x04;     // u16, the whole entry
inline constexpr std::size_t NameLength = 0x06; // u8, in UTF-16 units
inline constexpr std::size_t NameOffset = 0x07; // u8
inline constexpr std::size_t LowestVCN = 0x08;  // u64, where the attribute's piece starts
inline constexpr std::size_t Record = 0x10;     // u64 file reference of the record holding it
inline constexpr std::size_t Id = 0x18;         // u16, the attribute's AttributeField::Id
inline constexpr std::size_t MinimumLength = 0x1A;
} // namespace AttributeListField

// An index block of a folder's $INDEX_ALLOCATION: its header, then a node header from
// NodeHeader on whose offsets count from the node header, then the entries.
namespace IndexBlockField {
inline constexpr std::size_t Signature = 0x00;            // "INDX"
inline constexpr std::size_t UpdateSequenceOffset = 0x04; // u16
inline constexpr std::size_t UpdateSequenceCount = 0x06;  // u16
inline constexpr std::size_t VCN = 0x10;                  // u64, where the block lies in its allocation
inline constexpr std::size_t NodeHeader = 0x18;
inline constexpr std::size_t EntriesOffset = 0x00; // u32, from the node header
inline constexpr std::size_t IndexLength = 0x04;   // u32, from the node header to past the last entry
} // namespace IndexBlockField

// One entry of a folder's index; the key of a file-name index is a $FILE_NAME value.
namespace IndexEntryField {
inline constexpr std::size_t FileReference = 0x00; // u64
inline constexpr std::size_t Length = 0x08;        // u16, the whole entry
inline constexpr std::size_t KeyLength = 0x0A;     // u16
inline constexpr std::size_t Flags = 0x0C;         // u16
inline constexpr std::size_t Key = 0x10;
} // namespace IndexEntryField

// IndexEntryField::Flags: the node's end marker, which holds no key.
inline constexpr std::uint16_t LastIndexEntryFlag = 0x0002;

// A run-list header byte: the size of the run's length field in its low nibble, the
// size of its offset field in its high nibble; neither field is wider than 8 bytes.
inline constexpr unsigned RunLengthSizeMask = 0x0F;
inline constexpr unsigned RunOffsetSizeShift = 4;
inline constexpr unsigned MaxRunFieldBytes = 8;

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
    return record.U16(RecordField::Flags).value_or(InUseFlag) & InUseFlag;
}

// Whether `record` is still the one a file reference with `sequence` names: its sequence
// number is the same, or one higher on a record not in use, since NTFS raises the number
// when it frees a record. One that another file took since has yet another number.
inline bool MatchesReferenceSequence(const LittleEndianReader& record, std::uint16_t sequence)
{
    const std::uint16_t current = record.U16(RecordField::SequenceNumber).value_or(0);
    return current == sequence || (!IsRecordInUse(record) && current == static_cast<std::uint16_t>(sequence + 1));
}

} // namespace velmora
