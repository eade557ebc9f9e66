#pragma once

#include "volume/VolumeDevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

enum class PartitionScheme { None, MBR, GPT };

// One entry of a partition table, numbered as Linux numbers it: 1-4 for the MBR's four
// slots or for GPT entries by their place in the array, 5 and up for logical partitions
// in the order of their chain.
struct Partition {
    int Number = 0;
    std::uint64_t StartByte = 0;
    std::uint64_t SizeBytes = 0;
    std::uint8_t MBRType = 0;  // MBR partitions
    std::string TypeGUID;      // GPT partitions, upper case as sfdisk prints it
    std::string TypeName;      // "NTFS/exFAT", "Microsoft basic data", ...
    std::string Name;          // a GPT partition's own name
    bool Extended = false;     // an MBR container of logical partitions, not a volume
};

struct PartitionTable {
    PartitionScheme Scheme = PartitionScheme::None;
    std::uint32_t SectorBytes = 512;
    std::vector<Partition> Partitions;
    // What was damaged and what was read instead, for the user to see.
    std::vector<std::string> Problems;
};

// The most logical partitions an EBR chain may hold; a longer chain is damaged or loops.
inline constexpr int MaxLogicalPartitions = 128;

// Reads the partition table at the start of `disk`, a device of `diskBytes` bytes. A disk
// whose first sector is a volume's boot sector, or that holds no valid table, has none
// (Scheme None). GPT is read from the primary header and entries, else from the backup
// ones at the disk's end, also when sector 0 holds no MBR at all. Entries that start past the disk's end are left out with a
// problem noted; nothing read from the disk makes this loop or read outside the disk.
PartitionTable ReadPartitionTable(const VolumeDevice& disk, std::uint64_t diskBytes);

} // namespace velmora
