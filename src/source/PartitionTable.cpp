#include "source/PartitionTable.h"

#include "source/GPTTable.h"
#include "source/MBRTable.h"
#include "source/PartitionReading.h"
#include "volume/RecordLayout.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace velmora {

namespace {

// A volume boot sector also ends in 55 AA; these signatures at byte 3 (and FAT's file
// system names) say that sector 0 is one, not a partition table.
constexpr std::size_t BootSectorNameOffset = BootSectorField::OemId;
constexpr std::array<std::string_view, 3> BootSectorNames = {NTFSOemId, "-FVE-FS-", "EXFAT   "};
constexpr std::size_t Fat16NameOffset = 0x36;
constexpr std::size_t Fat32NameOffset = 0x52;

bool IsVolumeBootSector(std::span<const std::byte> sector)
{
    for (const auto name : BootSectorNames)
        if (HasText(sector, BootSectorNameOffset, name)) return true;
    return HasText(sector, Fat16NameOffset, "FAT1") || HasText(sector, Fat32NameOffset, "FAT32   ");
}

} // namespace

PartitionTable ReadPartitionTable(const VolumeDevice& disk, std::uint64_t diskBytes)
{
    PartitionTable table;
    const auto first = ReadDiskBytes(disk, diskBytes, 0, MBRSectorBytes);
    if (first && IsVolumeBootSector(*first)) return table;
    const auto entries = first ? DecodeMBR(*first) : std::nullopt;
    if (!entries || std::none_of(entries->begin(), entries->end(), [](const MBREntry& e) { return e.IsUsed(); })) {
        // A GPT disk whose sector 0 was wiped still has its GPT, or at least the backup
        // at its end; each header proves itself by its CRC.
        if (ReadGPT(disk, diskBytes, table))
            table.Problems.insert(table.Problems.begin(), "sector 0 holds no protective MBR; the GPT is read without it");
        return table;
    }

    if (HasGPTProtective(*entries)) {
        if (ReadGPT(disk, diskBytes, table)) return table;
        table.Scheme = PartitionScheme::GPT;
        table.Problems.push_back("the GPT header and its backup copy are both damaged");
        return table;
    }

    ReadMBRPartitions(disk, diskBytes, *entries, table);
    return table;
}

} // namespace velmora
