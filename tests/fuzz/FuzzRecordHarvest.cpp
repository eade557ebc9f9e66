// The record harvest and the search for file systems over an arbitrary disk.
//
// Input: the disk's bytes. They are harvested whole, then searched; whatever they hold,
// every record found lies on the disk and every fragment holds records found.

#include "FuzzSupport.h"
#include "scan/FileSystemSearch.h"
#include "scan/RecordHarvest.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader in(data, size);
    const auto device = std::make_shared<MemoryVolumeDevice>(in.Rest());
    const RecordHarvest harvest = HarvestRecords(device, 0, size);
    FUZZ_CHECK(harvest.BytesDone == size / 512 * 512);
    for (const HarvestedRecord& record : harvest.Finds.Records) FUZZ_CHECK(record.DiskByte + record.RecordBytes <= size);
    std::uint64_t inSystems = 0;
    for (const FoundFileSystem& system : FindFileSystems(harvest.Finds)) {
        FUZZ_CHECK(!system.Fragments.empty());
        FUZZ_CHECK(system.InUseRecords <= system.RecordsFound);
        inSystems += system.RecordsFound;
    }
    FUZZ_CHECK(inSystems <= harvest.Finds.Records.size());
    return 0;
}
