// The inference of a geometry, and the search for file systems, over arbitrary clues.
//
// Input: a count of records, then records of 12 bytes (disk sector u32, number u32, flags
// and size u8 each, sequence u16), then clues of 13 bytes each (kind u8, disk sector u32,
// LCN as i32, a number u32): boot sectors read from the first input bytes, system
// records, folders' index runs, index blocks, and bare cluster clues for InferGeometry.

#include "FuzzSupport.h"
#include "scan/FileSystemSearch.h"
#include "scan/GeometryInference.h"
#include "volume/BootSector.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader in(data, size);
    HarvestFinds finds;
    std::vector<ClusterClue> clues;
    const std::uint32_t records = in.Bytes(2);
    for (std::uint32_t i = 0; i < records && in.Remaining() >= 12; ++i) {
        HarvestedRecord record;
        record.DiskByte = std::uint64_t{in.Bytes(4)} * 512;
        record.Number = in.Bytes(4);
        record.Flags = in.Byte() & 3;
        record.RecordBytes = 512u << (in.Byte() % 8);
        record.Sequence = static_cast<std::uint16_t>(in.Bytes(2));
        finds.Records.push_back(record);
    }
    while (in.Remaining() >= 13) {
        const std::uint8_t kind = in.Byte();
        const std::uint64_t diskByte = std::uint64_t{in.Bytes(4)} * 512;
        const auto lcn = static_cast<std::int64_t>(static_cast<std::int32_t>(in.Bytes(4)));
        const std::uint32_t number = in.Bytes(4);
        switch (kind % 5) {
        case 0: {
            BootSectorClue boot{diskByte, {}};
            if (DecodeBootSector(std::span(reinterpret_cast<const std::byte*>(data), std::min<std::size_t>(size, 512)), boot.Geometry))
                finds.BootSectors.push_back(boot);
            break;
        }
        case 1:
            finds.SystemRecords.push_back({diskByte, number % 8, 1024, number, {DataRun{std::max<std::int64_t>(lcn, 0), 1 + number % 64}}});
            break;
        case 2: finds.FolderIndexes.push_back({diskByte, number, 1024, lcn}); break;
        case 3: finds.IndexBlocks.push_back({diskByte, number % 2, number}); break;
        default: clues.push_back({lcn, diskByte}); break;
        }
    }
    const InferredGeometry inferred = InferGeometry(clues);
    FUZZ_CHECK(inferred.AgreeingClues <= inferred.Clues);
    if (inferred.Found) FUZZ_CHECK(inferred.ClusterBytes >= SmallestInferredCluster && inferred.ClusterBytes <= LargestInferredCluster);
    for (const FoundFileSystem& system : FindFileSystems(finds)) {
        FUZZ_CHECK(!system.Fragments.empty());
        FUZZ_CHECK(system.RecordsFound <= finds.Records.size());
    }
    return 0;
}
