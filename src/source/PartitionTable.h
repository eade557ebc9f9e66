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

// What was damaged in a partition table and what was read instead, for the user to see.
enum class TableFault : std::uint8_t {
    PartitionPastDiskEnd, // Partition starts at StartByte, past the disk's end (DiskBytes): left out
    ChainLoops,           // the chain of logical partitions loops: read up to Partition
    ChainPastDiskEnd,     // the chain of logical partitions leads past the disk's end
    ChainLinkDamaged,     // a link of the chain is damaged: read up to Partition
    ChainOutsideExtended, // the chain leads outside its extended partition
    GPTEntriesFromBackup, // the GPT's entries are damaged: their backup copy is used
    GPTHeaderFromBackup,  // the GPT header is damaged: its backup copy at the disk's end is used
    GPTEntriesDamaged,    // the GPT's entries and their backup copy are both damaged
    NoProtectiveMBR,      // sector 0 holds no protective MBR: the GPT is read without it
    GPTHeadersDamaged,    // the GPT header and its backup copy are both damaged
};

struct TableProblem {
    TableFault Fault = TableFault::GPTHeadersDamaged;
    int Partition = 0;
    std::uint64_t StartByte = 0;
    std::uint64_t DiskBytes = 0;

    bool operator==(const TableProblem&) const = default;
};

struct PartitionTable {
    PartitionScheme Scheme = PartitionScheme::None;
    std::uint32_t SectorBytes = 512;
    std::vector<Partition> Partitions;
    std::vector<TableProblem> Problems;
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
