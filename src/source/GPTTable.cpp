#include "source/GPTTable.h"

#include "source/PartitionReading.h"
#include "source/PartitionTypeNames.h"
#include "text/Utf.h"
#include "volume/LittleEndianReader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace velmora {

namespace {

// A GPT header, in the sector after the MBR and again in the disk's last sector.
constexpr std::string_view GPTSignature = "EFI PART";
namespace GPTHeaderField {
constexpr std::size_t HeaderSize = 12;  // u32
constexpr std::size_t HeaderCRC = 16;   // u32, of HeaderSize bytes with this field zero
constexpr std::size_t CurrentLBA = 24;  // u64, where this header lies
constexpr std::size_t BackupLBA = 32;   // u64, where the other one lies
constexpr std::size_t EntriesLBA = 72;  // u64
constexpr std::size_t EntryCount = 80;  // u32
constexpr std::size_t EntrySize = 84;   // u32
constexpr std::size_t EntriesCRC = 88;  // u32, of the whole entry array
} // namespace GPTHeaderField
constexpr std::uint32_t MinHeaderSize = 92;
constexpr std::uint32_t MinEntrySize = 128;
// UEFI asks for room for 128 entries; far more than anyone uses. The cap keeps a damaged
// count from asking for gigabytes.
constexpr std::uint64_t MaxEntryBytes = 4u << 20;

// One entry of the array.
namespace GPTEntryField {
constexpr std::size_t TypeGUID = 0;  // 16 bytes; all zero in an unused entry
constexpr std::size_t FirstLBA = 32; // u64
constexpr std::size_t LastLBA = 40;  // u64, inclusive
constexpr std::size_t Name = 56;     // 72 bytes of UTF-16, ended by a 0 unit when shorter
} // namespace GPTEntryField
constexpr std::size_t GUIDBytes = 16;
constexpr std::size_t NameBytes = 72;

constexpr std::array<std::uint32_t, 2> SectorSizes = {512, 4096};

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
    const auto sector = ReadDiskBytes(disk, diskBytes, lba * sectorBytes, sectorBytes);
    if (!sector || !HasText(*sector, 0, GPTSignature)) return std::nullopt;
    const LittleEndianReader reader(*sector);
    const std::uint32_t headerSize = *reader.U32(GPTHeaderField::HeaderSize);
    if (headerSize < MinHeaderSize || headerSize > sectorBytes) return std::nullopt;
    std::vector<std::byte> header(sector->begin(), sector->begin() + headerSize);
    std::fill_n(header.begin() + GPTHeaderField::HeaderCRC, 4, std::byte{0});
    if (Crc32(header) != *reader.U32(GPTHeaderField::HeaderCRC) || *reader.U64(GPTHeaderField::CurrentLBA) != lba) return std::nullopt;
    GPTHeader found{*reader.U64(GPTHeaderField::EntriesLBA), *reader.U32(GPTHeaderField::EntryCount), *reader.U32(GPTHeaderField::EntrySize),
                    *reader.U32(GPTHeaderField::EntriesCRC), *reader.U64(GPTHeaderField::BackupLBA)};
    if (found.EntrySize < MinEntrySize || found.EntrySize % 8 != 0 ||
        std::uint64_t{found.EntryCount} * found.EntrySize > MaxEntryBytes)
        return std::nullopt;
    return found;
}

std::optional<std::vector<std::byte>> ReadGPTEntries(const VolumeDevice& disk, std::uint64_t diskBytes,
                                                     std::uint32_t sectorBytes, const GPTHeader& header)
{
    if (header.EntriesLBA > diskBytes / sectorBytes) return std::nullopt;
    auto entries = ReadDiskBytes(disk, diskBytes, header.EntriesLBA * sectorBytes,
                             std::uint64_t{header.EntryCount} * header.EntrySize);
    if (!entries || Crc32(*entries) != header.EntriesCRC) return std::nullopt;
    return entries;
}

// The partition an entry describes, or nothing when the entry is unused.
std::optional<Partition> EntryPartition(std::span<const std::byte> entry, std::uint32_t index, std::uint64_t diskBytes,
                                        std::uint32_t sectorBytes)
{
    const std::string typeGUID = GUIDText(entry.subspan(GPTEntryField::TypeGUID, GUIDBytes));
    if (typeGUID == "00000000-0000-0000-0000-000000000000") return std::nullopt;
    const std::uint64_t lastLBA = diskBytes / sectorBytes - 1;
    const LittleEndianReader reader(entry);
    const std::uint64_t first = *reader.U64(GPTEntryField::FirstLBA);
    const std::uint64_t last = *reader.U64(GPTEntryField::LastLBA);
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
    for (std::size_t at = GPTEntryField::Name; at + 2 <= GPTEntryField::Name + NameBytes; at += 2) {
        const auto unit = *reader.U16(at);
        if (unit == 0) break;
        name.push_back(static_cast<char16_t>(unit));
    }
    partition.Name = ToUtf8(name);
    return partition;
}

// The GPT read with sectors of `sectorBytes`; false when neither header is there.
bool ReadGPTWithSectors(const VolumeDevice& disk, std::uint64_t diskBytes, std::uint32_t sectorBytes,
                        PartitionTable& table)
{
    const std::uint64_t lastLBA = diskBytes / sectorBytes - 1;
    const auto primary = ReadGPTHeader(disk, diskBytes, sectorBytes, 1);
    const auto backup = ReadGPTHeader(disk, diskBytes, sectorBytes, primary ? std::min(primary->BackupLBA, lastLBA) : lastLBA);
    if (!primary && !backup) return false;

    table.Scheme = PartitionScheme::GPT;
    table.SectorBytes = sectorBytes;
    std::optional<std::vector<std::byte>> entries;
    const GPTHeader* used = nullptr;
    if (primary && (entries = ReadGPTEntries(disk, diskBytes, sectorBytes, *primary))) {
        used = &*primary;
    } else if (backup && (entries = ReadGPTEntries(disk, diskBytes, sectorBytes, *backup))) {
        used = &*backup;
        table.Problems.push_back(primary ? "the GPT's partition entries are damaged; their backup copy is used"
                                         : "the GPT header is damaged; its backup copy at the disk's end is used");
    } else {
        table.Problems.push_back("the GPT's partition entries and their backup copy are both damaged");
        return true;
    }
    for (std::uint32_t index = 0; index < used->EntryCount; ++index) {
        const auto entry = std::span<const std::byte>(*entries).subspan(std::size_t{index} * used->EntrySize, used->EntrySize);
        if (auto partition = EntryPartition(entry, index, diskBytes, sectorBytes))
            AddPartition(table, diskBytes, std::move(*partition));
    }
    return true;
}

} // namespace

bool ReadGPT(const VolumeDevice& disk, std::uint64_t diskBytes, PartitionTable& table)
{
    for (const std::uint32_t sectorBytes : SectorSizes)
        if (diskBytes / sectorBytes >= 3 && ReadGPTWithSectors(disk, diskBytes, sectorBytes, table)) return true;
    return false;
}

} // namespace velmora
