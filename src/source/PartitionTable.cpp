#include "source/PartitionTable.h"

#include "text/Utf.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <zlib.h>

namespace velmora {

namespace {

constexpr std::uint32_t MBRSectorBytes = 512;
constexpr std::size_t MBRSignatureOffset = 510;
constexpr std::uint16_t MBRSignature = 0xAA55;
constexpr std::size_t MBREntriesOffset = 446;
constexpr std::size_t MBREntryBytes = 16;
constexpr int MBRSlots = 4;
constexpr std::size_t MBREntryBootFlag = 0;
constexpr std::size_t MBREntryType = 4;
constexpr std::size_t MBREntryStart = 8;
constexpr std::size_t MBREntrySectors = 12;
constexpr std::uint8_t GPTProtectiveType = 0xEE;
constexpr int FirstLogicalNumber = 5;

// A volume boot sector also ends in 55 AA; these signatures at byte 3 (and FAT's file
// system names) say that sector 0 is one, not a partition table.
constexpr std::size_t BootSectorNameOffset = BootSectorField::OemId;
constexpr std::array<std::string_view, 3> BootSectorNames = {NTFSOemId, "-FVE-FS-", "EXFAT   "};
constexpr std::size_t Fat16NameOffset = 0x36;
constexpr std::size_t Fat32NameOffset = 0x52;

constexpr std::string_view GPTSignature = "EFI PART";
constexpr std::size_t GPTHeaderSize = 12;
constexpr std::size_t GPTHeaderCRC = 16;
constexpr std::size_t GPTCurrentLBA = 24;
constexpr std::size_t GPTBackupLBA = 32;
constexpr std::size_t GPTEntriesLBA = 72;
constexpr std::size_t GPTEntryCount = 80;
constexpr std::size_t GPTEntrySize = 84;
constexpr std::size_t GPTEntriesCRC = 88;
constexpr std::uint32_t GPTMinHeaderSize = 92;
constexpr std::uint32_t GPTMinEntrySize = 128;
// UEFI asks for room for 128 entries; far more than anyone uses. The cap keeps a damaged
// count from asking for gigabytes.
constexpr std::uint64_t GPTMaxEntryBytes = 4u << 20;
constexpr std::size_t GPTEntryFirstLBA = 32;
constexpr std::size_t GPTEntryLastLBA = 40;
constexpr std::size_t GPTEntryName = 56;
constexpr std::size_t GPTEntryNameBytes = 72;
constexpr std::array<std::uint32_t, 2> GPTSectorSizes = {512, 4096};

struct TypeName {
    std::uint8_t MBRType;
    std::string_view Name;
};
constexpr TypeName MBRTypeNames[] = {
    {0x01, "FAT12"},          {0x04, "FAT16 <32M"},      {0x05, "Extended"},        {0x06, "FAT16"},
    {0x07, "NTFS/exFAT"},     {0x0B, "FAT32"},           {0x0C, "FAT32 (LBA)"},     {0x0E, "FAT16 (LBA)"},
    {0x0F, "Extended (LBA)"}, {0x17, "Hidden NTFS"},     {0x27, "Windows recovery"}, {0x42, "Windows dynamic"},
    {0x82, "Linux swap"},     {0x83, "Linux"},           {0x85, "Linux extended"},  {0x8E, "Linux LVM"},
    {0xA5, "FreeBSD"},        {0xAF, "HFS+"},            {0xEE, "GPT protective"},  {0xEF, "EFI System"},
    {0xFD, "Linux RAID"},
};

struct GUIDName {
    std::string_view GUID;
    std::string_view Name;
};
constexpr GUIDName GPTTypeNames[] = {
    {"EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", "Microsoft basic data"},
    {"E3C9E316-0B5C-4DB8-817D-F92DF00215AE", "Microsoft reserved"},
    {"DE94BBA4-06D1-4D40-A16A-BFD50179D6AC", "Windows recovery"},
    {"5808C8AA-7E8F-42E0-85D2-E1E90434CFB3", "Microsoft LDM metadata"},
    {"AF9B60A0-1431-4F62-BC68-3311714A69AD", "Microsoft LDM data"},
    {"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "EFI System"},
    {"21686148-6449-6E6F-744E-656564454649", "BIOS boot"},
    {"0FC63DAF-8483-4772-8E79-3D69D8477DE4", "Linux filesystem"},
    {"0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", "Linux swap"},
    {"E6D6D379-F507-44C2-A23C-238F2A3DF928", "Linux LVM"},
    {"A19D880F-05FC-4D3B-A006-743F0F84911E", "Linux RAID"},
    {"48465300-0000-11AA-AA11-00306543ECAC", "Apple HFS/HFS+"},
    {"7C3457EF-0000-11AA-AA11-00306543ECAC", "Apple APFS"},
};

bool IsExtendedType(std::uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

std::string MBRTypeName(std::uint8_t type)
{
    for (const auto& entry : MBRTypeNames)
        if (entry.MBRType == type) return std::string(entry.Name);
    char text[16];
    std::snprintf(text, sizeof text, "type 0x%02X", type);
    return text;
}

std::string GPTTypeName(const std::string& guid)
{
    for (const auto& entry : GPTTypeNames)
        if (entry.GUID == guid) return std::string(entry.Name);
    return guid;
}

std::optional<std::vector<std::byte>> ReadBytes(const VolumeDevice& disk, std::uint64_t diskBytes,
                                                std::uint64_t offset, std::uint64_t count)
{
    if (offset > diskBytes || count > diskBytes - offset) return std::nullopt;
    std::vector<std::byte> bytes(static_cast<std::size_t>(count));
    if (!disk.ReadAt(offset, bytes)) return std::nullopt;
    return bytes;
}

bool HasText(std::span<const std::byte> bytes, std::size_t offset, std::string_view text)
{
    return offset + text.size() <= bytes.size() && std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

bool IsVolumeBootSector(std::span<const std::byte> sector)
{
    for (const auto name : BootSectorNames)
        if (HasText(sector, BootSectorNameOffset, name)) return true;
    return HasText(sector, Fat16NameOffset, "FAT1") || HasText(sector, Fat32NameOffset, "FAT32   ");
}

// The mixed-endian GUID text: three little-endian groups, then bytes in order.
std::string GUIDText(std::span<const std::byte> bytes)
{
    const LittleEndianReader reader(bytes);
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", *reader.U32(0),
                  *reader.U16(4), *reader.U16(6), *reader.U8(8), *reader.U8(9), *reader.U8(10), *reader.U8(11),
                  *reader.U8(12), *reader.U8(13), *reader.U8(14), *reader.U8(15));
    return text;
}

std::uint32_t Crc32(std::span<const std::byte> bytes)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// One MBR slot, or nothing when it is empty or its boot flag is not 00 or 80.
struct MBREntry {
    std::uint8_t Type = 0;
    std::uint64_t StartSector = 0;
    std::uint64_t Sectors = 0;
};

std::optional<std::array<MBREntry, MBRSlots>> DecodeMBR(std::span<const std::byte> sector)
{
    const LittleEndianReader reader(sector);
    if (reader.U16(MBRSignatureOffset) != MBRSignature) return std::nullopt;
    std::array<MBREntry, MBRSlots> entries{};
    for (int slot = 0; slot < MBRSlots; ++slot) {
        const std::size_t at = MBREntriesOffset + static_cast<std::size_t>(slot) * MBREntryBytes;
        const auto flag = *reader.U8(at + MBREntryBootFlag);
        if (flag != 0x00 && flag != 0x80) return std::nullopt;
        entries[static_cast<std::size_t>(slot)] = {*reader.U8(at + MBREntryType), *reader.U32(at + MBREntryStart),
                                                   *reader.U32(at + MBREntrySectors)};
    }
    return entries;
}

void AddPartition(PartitionTable& table, std::uint64_t diskBytes, Partition partition)
{
    if (partition.StartByte >= diskBytes) {
        table.Problems.push_back({TableFault::PartitionPastDiskEnd, partition.Number, partition.StartByte, diskBytes});
        return;
    }
    table.Partitions.push_back(std::move(partition));
}

void ReadLogicalPartitions(const VolumeDevice& disk, std::uint64_t diskBytes, const MBREntry& extended,
                           PartitionTable& table)
{
    const std::uint64_t extendedStart = extended.StartSector;
    const std::uint64_t extendedEnd = extendedStart + extended.Sectors;
    std::set<std::uint64_t> visited;
    std::uint64_t ebrSector = extendedStart;
    int number = FirstLogicalNumber;
    while (true) {
        if (number - FirstLogicalNumber >= MaxLogicalPartitions || !visited.insert(ebrSector).second) {
            table.Problems.push_back({TableFault::ChainLoops, number - 1});
            return;
        }
        const auto sector = ReadBytes(disk, diskBytes, ebrSector * MBRSectorBytes, MBRSectorBytes);
        if (!sector) {
            table.Problems.push_back({TableFault::ChainPastDiskEnd});
            return;
        }
        const auto entries = DecodeMBR(*sector);
        if (!entries) {
            table.Problems.push_back({TableFault::ChainLinkDamaged, number - 1});
            return;
        }
        const MBREntry& logical = (*entries)[0];
        if (logical.Type != 0 && logical.Sectors != 0) {
            Partition partition;
            partition.Number = number;
            partition.StartByte = (ebrSector + logical.StartSector) * MBRSectorBytes;
            partition.SizeBytes = logical.Sectors * MBRSectorBytes;
            partition.MBRType = logical.Type;
            partition.TypeName = MBRTypeName(logical.Type);
            AddPartition(table, diskBytes, std::move(partition));
        }
        ++number;
        const MBREntry& next = (*entries)[1];
        if (next.Type == 0 || !IsExtendedType(next.Type)) return;
        ebrSector = extendedStart + next.StartSector;
        if (ebrSector >= extendedEnd) {
            table.Problems.push_back({TableFault::ChainOutsideExtended});
            return;
        }
    }
}

// A GPT header that passed its checks, with its entry array.
struct GPTHeader {
    std::uint64_t EntriesLBA = 0;
    std::uint32_t EntryCount = 0;
    std::uint32_t EntrySize = 0;
    std::uint32_t EntriesCRC = 0;
    std::uint64_t BackupLBA = 0;
};

std::optional<GPTHeader> ReadGPTHeader(const VolumeDevice& disk, std::uint64_t diskBytes, std::uint32_t sectorBytes,
                                       std::uint64_t lba)
{
    const auto sector = ReadBytes(disk, diskBytes, lba * sectorBytes, sectorBytes);
    if (!sector || !HasText(*sector, 0, GPTSignature)) return std::nullopt;
    const LittleEndianReader reader(*sector);
    const std::uint32_t headerSize = *reader.U32(GPTHeaderSize);
    if (headerSize < GPTMinHeaderSize || headerSize > sectorBytes) return std::nullopt;
    std::vector<std::byte> header(sector->begin(), sector->begin() + headerSize);
    std::fill_n(header.begin() + GPTHeaderCRC, 4, std::byte{0});
    if (Crc32(header) != *reader.U32(GPTHeaderCRC) || *reader.U64(GPTCurrentLBA) != lba) return std::nullopt;
    GPTHeader found{*reader.U64(GPTEntriesLBA), *reader.U32(GPTEntryCount), *reader.U32(GPTEntrySize),
                    *reader.U32(GPTEntriesCRC), *reader.U64(GPTBackupLBA)};
    if (found.EntrySize < GPTMinEntrySize || found.EntrySize % 8 != 0 ||
        std::uint64_t{found.EntryCount} * found.EntrySize > GPTMaxEntryBytes)
        return std::nullopt;
    return found;
}

std::optional<std::vector<std::byte>> ReadGPTEntries(const VolumeDevice& disk, std::uint64_t diskBytes,
                                                     std::uint32_t sectorBytes, const GPTHeader& header)
{
    if (header.EntriesLBA > diskBytes / sectorBytes) return std::nullopt;
    auto entries = ReadBytes(disk, diskBytes, header.EntriesLBA * sectorBytes,
                             std::uint64_t{header.EntryCount} * header.EntrySize);
    if (!entries || Crc32(*entries) != header.EntriesCRC) return std::nullopt;
    return entries;
}

bool ReadGPT(const VolumeDevice& disk, std::uint64_t diskBytes, std::uint32_t sectorBytes, PartitionTable& table)
{
    const std::uint64_t lastLBA = diskBytes / sectorBytes - 1;
    const auto primary = ReadGPTHeader(disk, diskBytes, sectorBytes, 1);
    const auto backup = ReadGPTHeader(disk, diskBytes, sectorBytes, primary ? std::min(primary->BackupLBA, lastLBA) : lastLBA);
    if (!primary && !backup) return false;

    std::optional<std::vector<std::byte>> entries;
    const GPTHeader* used = nullptr;
    if (primary && (entries = ReadGPTEntries(disk, diskBytes, sectorBytes, *primary))) {
        used = &*primary;
    } else if (backup && (entries = ReadGPTEntries(disk, diskBytes, sectorBytes, *backup))) {
        used = &*backup;
        table.Problems.push_back({primary ? TableFault::GPTEntriesFromBackup : TableFault::GPTHeaderFromBackup});
    } else {
        table.Problems.push_back({TableFault::GPTEntriesDamaged});
        table.Scheme = PartitionScheme::GPT;
        table.SectorBytes = sectorBytes;
        return true;
    }

    table.Scheme = PartitionScheme::GPT;
    table.SectorBytes = sectorBytes;
    for (std::uint32_t index = 0; index < used->EntryCount; ++index) {
        const auto entry = std::span<const std::byte>(*entries).subspan(std::size_t{index} * used->EntrySize, used->EntrySize);
        const std::string typeGUID = GUIDText(entry.first(16));
        if (typeGUID == "00000000-0000-0000-0000-000000000000") continue;
        const LittleEndianReader reader(entry);
        const std::uint64_t first = *reader.U64(GPTEntryFirstLBA);
        const std::uint64_t last = *reader.U64(GPTEntryLastLBA);
        Partition partition;
        partition.Number = static_cast<int>(index) + 1;
        if (last < first || first > lastLBA) {
            partition.StartByte = diskBytes; // reported as past the end
        } else {
            partition.StartByte = first * sectorBytes;
            partition.SizeBytes = (last - first + 1) * sectorBytes;
        }
        partition.TypeGUID = typeGUID;
        partition.TypeName = GPTTypeName(typeGUID);
        std::u16string name;
        for (std::size_t at = GPTEntryName; at + 2 <= GPTEntryName + GPTEntryNameBytes; at += 2) {
            const auto unit = *reader.U16(at);
            if (unit == 0) break;
            name.push_back(static_cast<char16_t>(unit));
        }
        partition.Name = ToUtf8(name);
        AddPartition(table, diskBytes, std::move(partition));
    }
    return true;
}

} // namespace

PartitionTable ReadPartitionTable(const VolumeDevice& disk, std::uint64_t diskBytes)
{
    PartitionTable table;
    const auto first = ReadBytes(disk, diskBytes, 0, MBRSectorBytes);
    if (first && IsVolumeBootSector(*first)) return table;
    const auto entries = first ? DecodeMBR(*first) : std::nullopt;
    const auto isUsed = [](const MBREntry& entry) { return entry.Type != 0 && entry.Sectors != 0; };
    if (!entries || std::none_of(entries->begin(), entries->end(), isUsed)) {
        // A GPT disk whose sector 0 was wiped still has its GPT, or at least the backup
        // at its end; each header proves itself by its CRC.
        for (const std::uint32_t sectorBytes : GPTSectorSizes)
            if (diskBytes / sectorBytes >= 3 && ReadGPT(disk, diskBytes, sectorBytes, table)) {
                table.Problems.insert(table.Problems.begin(), TableProblem{TableFault::NoProtectiveMBR});
                return table;
            }
        return table;
    }

    if (std::any_of(entries->begin(), entries->end(), [](const MBREntry& e) { return e.Type == GPTProtectiveType; })) {
        for (const std::uint32_t sectorBytes : GPTSectorSizes)
            if (diskBytes / sectorBytes >= 3 && ReadGPT(disk, diskBytes, sectorBytes, table)) return table;
        table.Scheme = PartitionScheme::GPT;
        table.Problems.push_back({TableFault::GPTHeadersDamaged});
        return table;
    }

    table.Scheme = PartitionScheme::MBR;
    for (int slot = 0; slot < MBRSlots; ++slot) {
        const MBREntry& entry = (*entries)[static_cast<std::size_t>(slot)];
        if (!isUsed(entry)) continue;
        Partition partition;
        partition.Number = slot + 1;
        partition.StartByte = entry.StartSector * MBRSectorBytes;
        partition.SizeBytes = entry.Sectors * MBRSectorBytes;
        partition.MBRType = entry.Type;
        partition.TypeName = MBRTypeName(entry.Type);
        partition.Extended = IsExtendedType(entry.Type);
        AddPartition(table, diskBytes, std::move(partition));
    }
    for (const MBREntry& entry : *entries)
        if (IsExtendedType(entry.Type) && entry.StartSector * MBRSectorBytes < diskBytes) {
            ReadLogicalPartitions(disk, diskBytes, entry, table);
            break;
        }
    return table;
}

} // namespace velmora
