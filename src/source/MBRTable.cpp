/*
 * Turns the slots of an MBR sector into partitions and follows the linked EBR sectors that hold
 * the logical ones. DecodeMBR serves both kinds of sector and rejects one that does not look like
 * a partition table. ReadMBRPartitions takes slots already decoded, adds the used ones, then walks
 * the chain of an extended partition. Damage in the chain is noted in the table's Problems, and
 * the partitions found before it are kept.
 */
#include "source/MBRTable.h"

#include "source/PartitionReading.h"
#include "source/PartitionTypeNames.h"
#include "volume/LittleEndianReader.h"

#include <algorithm>
#include <set>

namespace velmora {

namespace {

// An MBR or EBR sector: four 16-byte slots from byte 446, then the 55 AA signature.
namespace MBRField {
constexpr std::size_t Entries = 446;
constexpr std::size_t Signature = 510; // u16, 0xAA55
} // namespace MBRField
constexpr std::uint16_t MBRSignature = 0xAA55;
constexpr std::size_t MBREntryBytes = 16;

// One slot.
namespace MBREntryField {
constexpr std::size_t BootFlag = 0;    // u8, 00 or 80
constexpr std::size_t Type = 4;        // u8
constexpr std::size_t StartSector = 8; // u32
constexpr std::size_t Sectors = 12;    // u32
} // namespace MBREntryField

constexpr std::uint8_t GPTProtectiveType = 0xEE;
constexpr int FirstLogicalNumber = 5;

bool IsExtendedType(std::uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

// The partition a slot describes; a slot counts its start from the sector of its own table.
Partition SlotPartition(int number, std::uint64_t tableSector, const MBREntry& entry)
{
    Partition partition;
    partition.Number = number;
    // A primary slot passes table sector 0, so its start counts from the disk's start. A logical
    // slot with StartSector 63 in the EBR at sector 2048 starts at sector 2111.
    partition.StartByte = (tableSector + entry.StartSector) * MBRSectorBytes;
    partition.SizeBytes = entry.Sectors * MBRSectorBytes;
    partition.MBRType = entry.Type;
    partition.TypeName = MBRTypeName(entry.Type);
    return partition;
}

// Each EBR uses two slots: the first describes a logical partition, the second links to the next
// EBR. The walk ends at a second slot that is not of an extended type, or at the first problem.
void ReadLogicalPartitions(const VolumeDevice& disk, std::uint64_t diskBytes, const MBREntry& extended,
                           PartitionTable& table)
{
    const std::uint64_t extendedStart = extended.StartSector;
    const std::uint64_t extendedEnd = extendedStart + extended.Sectors;
    std::set<std::uint64_t> visited;
    std::uint64_t ebrSector = extendedStart;
    int number = FirstLogicalNumber;
    while (true) {
        // Two bounds keep the walk finite: the set catches a link to a sector already read, and
        // the cap stops a long chain of different sectors. number - 1 is the number of the last
        // link read.
        if (number - FirstLogicalNumber >= MaxLogicalPartitions || !visited.insert(ebrSector).second) {
            table.Problems.push_back("the chain of logical partitions loops back on itself; it is read up to "
                                     "partition " + std::to_string(number - 1));
            return;
        }
        const auto sector = ReadDiskBytes(disk, diskBytes, ebrSector * MBRSectorBytes, MBRSectorBytes);
        if (!sector) {
            table.Problems.push_back("the chain of logical partitions leads past the disk's end");
            return;
        }
        const auto entries = DecodeMBR(*sector);
        if (!entries) {
            table.Problems.push_back("a link in the chain of logical partitions is damaged; it is read up to "
                                     "partition " + std::to_string(number - 1));
            return;
        }
        const MBREntry& logical = (*entries)[0];
        if (logical.IsUsed()) AddPartition(table, diskBytes, SlotPartition(number, ebrSector, logical));
        // The number advances for an empty first slot too, so it counts links of the chain, not
        // partitions added.
        ++number;
        const MBREntry& next = (*entries)[1];
        if (next.Type == 0 || !IsExtendedType(next.Type)) return;
        // Links count from the start of the extended partition, not from the EBR that holds them.
        // With an extended partition of 1000 sectors at 2048, a link of 200 leads to sector 2248,
        // and one of 1000 to 3048, the exclusive end, which is refused.
        ebrSector = extendedStart + next.StartSector;
        if (ebrSector >= extendedEnd) {
            table.Problems.push_back("the chain of logical partitions leads outside its extended partition");
            return;
        }
    }
}

} // namespace

std::optional<MBREntries> DecodeMBR(std::span<const std::byte> sector)
{
    const LittleEndianReader reader(sector);
    // The four slots end where the signature begins, 446 + 4 * 16 = 510, so a sector long enough
    // to give the signature holds the slots as well.
    if (reader.U16(MBRField::Signature) != MBRSignature) return std::nullopt;
    MBREntries entries{};
    for (std::size_t slot = 0; slot < entries.size(); ++slot) {
        const std::size_t at = MBRField::Entries + slot * MBREntryBytes;
        const auto flag = *reader.U8(at + MBREntryField::BootFlag);
        // A volume's boot sector can end in the same signature, with code or text where the slots
        // would be. One impossible boot flag therefore rejects the whole sector, not just its
        // slot.
        if (flag != 0x00 && flag != 0x80) return std::nullopt;
        entries[slot] = {*reader.U8(at + MBREntryField::Type), *reader.U32(at + MBREntryField::StartSector),
                         *reader.U32(at + MBREntryField::Sectors)};
    }
    return entries;
}

bool HasGPTProtective(const MBREntries& entries)
{
    // The protective entry counts in whichever slot it lies.
    return std::any_of(entries.begin(), entries.end(), [](const MBREntry& e) { return e.Type == GPTProtectiveType; });
}

void ReadMBRPartitions(const VolumeDevice& disk, std::uint64_t diskBytes, const MBREntries& entries,
                       PartitionTable& table)
{
    table.Scheme = PartitionScheme::MBR;
    for (std::size_t slot = 0; slot < entries.size(); ++slot) {
        const MBREntry& entry = entries[slot];
        if (!entry.IsUsed()) continue;
        // The number comes from the slot's position, so unused slots leave gaps: with slots 0 and
        // 2 in use, the partitions are 1 and 3.
        Partition partition = SlotPartition(static_cast<int>(slot) + 1, 0, entry);
        partition.Extended = IsExtendedType(entry.Type);
        AddPartition(table, diskBytes, std::move(partition));
    }
    // A second pass, so that the logical partitions follow all the primary ones in the table. Only
    // the first extended entry that starts inside the disk is followed.
    for (const MBREntry& entry : entries)
        if (IsExtendedType(entry.Type) && entry.StartSector * MBRSectorBytes < diskBytes) {
            ReadLogicalPartitions(disk, diskBytes, entry, table);
            break;
        }
}

} // namespace velmora
