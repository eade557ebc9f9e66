// The partition table reader over an arbitrary disk.
//
// Input: the disk's bytes from its first sector on. Whatever they hold, every partition
// listed starts inside the disk, the EBR chain stays bounded, and nothing reads outside.

#include "FuzzSupport.h"
#include "source/PartitionTable.h"

#include <set>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader in(data, size);
    const MemoryVolumeDevice disk(in.Rest());
    const auto table = ReadPartitionTable(disk, size);
    std::set<int> numbers;
    int logical = 0;
    for (const Partition& partition : table.Partitions) {
        FUZZ_CHECK(partition.StartByte < size);
        FUZZ_CHECK(partition.Number >= 1);
        FUZZ_CHECK(numbers.insert(partition.Number).second);
        if (partition.Number >= 5 && table.Scheme == PartitionScheme::MBR) ++logical;
    }
    FUZZ_CHECK(logical <= MaxLogicalPartitions);
    if (table.Scheme == PartitionScheme::None) FUZZ_CHECK(table.Partitions.empty());
    return 0;
}
