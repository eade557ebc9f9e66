#pragma once

#include "source/PartitionTable.h"
#include "volume/VolumeDevice.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace velmora {

// The MBR's sectors are 512 bytes, whatever the disk's own.
inline constexpr std::uint32_t MBRSectorBytes = 512;

// One of the four slots of an MBR or EBR.
struct MBREntry {
    std::uint8_t Type = 0;
    std::uint64_t StartSector = 0;
    std::uint64_t Sectors = 0;

    bool IsUsed() const { return Type != 0 && Sectors != 0; }
};
using MBREntries = std::array<MBREntry, 4>;

// The slots of an MBR or EBR sector, or nothing when it does not end in 55 AA or a boot flag
// is neither 00 nor 80.
std::optional<MBREntries> DecodeMBR(std::span<const std::byte> sector);

// Whether a slot holds the GPT's protective partition: the disk is partitioned by GPT.
bool HasGPTProtective(const MBREntries& entries);

// Adds the partitions of the MBR whose slots are `entries` to `table` (Scheme MBR): the
// primary ones, then the logical ones along the EBR chain of the first extended partition.
void ReadMBRPartitions(const VolumeDevice& disk, std::uint64_t diskBytes, const MBREntries& entries,
                       PartitionTable& table);

} // namespace velmora
