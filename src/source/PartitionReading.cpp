/*
 * Helpers for reading partition tables: a disk range is refused before the device is asked for it,
 * and an entry is kept or dropped by its start.
 */
#include "source/PartitionReading.h"

#include <cstring>

namespace velmora {

std::optional<std::vector<std::byte>> ReadDiskBytes(const VolumeDevice& disk, std::uint64_t diskBytes,
                                                    std::uint64_t offset, std::uint64_t count)
{
    // Subtracting avoids a sum that could wrap. With 1000 disk bytes and offset 900, a count of
    // 101 fails against the 100 left.
    if (offset > diskBytes || count > diskBytes - offset) return std::nullopt;
    std::vector<std::byte> bytes(static_cast<std::size_t>(count));
    if (!disk.ReadAt(offset, bytes)) return std::nullopt;
    return bytes;
}

bool HasText(std::span<const std::byte> bytes, std::size_t offset, std::string_view text)
{
    return offset + text.size() <= bytes.size() && std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

void AddPartition(PartitionTable& table, std::uint64_t diskBytes, Partition partition)
{
    // Only the start is tested: a partition running past the end keeps its size.
    if (partition.StartByte >= diskBytes) {
        table.Problems.push_back("partition " + std::to_string(partition.Number) + " starts at byte " +
                                 std::to_string(partition.StartByte) + ", past the disk's end (" +
                                 std::to_string(diskBytes) + " bytes); it is left out");
        return;
    }
    table.Partitions.push_back(std::move(partition));
}

} // namespace velmora
