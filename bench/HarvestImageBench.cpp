// Not a Google Benchmark: harvests the FILE records of an image or device and prints the
// file systems they belong to, for harvest-speed.sh and for a look at what a deep scan
// would find.
//
//   velmora_harvest_image IMAGE [START [LENGTH]]

#include "platform/FileVolumeDevice.h"
#include "scan/FileSystemSearch.h"
#include "scan/RecordHarvest.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// With no default case, a compiler can warn when GeometrySource gains a value that is not handled
// here. Unknown leaves the switch, so it and a value outside the enum both end at "unknown".
const char* SourceName(velmora::GeometrySource source)
{
    switch (source) {
    case velmora::GeometrySource::BootSector: return "boot sector";
    case velmora::GeometrySource::BackupBootSector: return "backup boot sector";
    case velmora::GeometrySource::Inferred: return "inferred";
    case velmora::GeometrySource::Unknown: break;
    }
    return "unknown";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s IMAGE [START [LENGTH]]\n", argv[0]);
        return 2;
    }
    struct stat status{};
    if (stat(argv[1], &status) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    // Base 0 lets both numbers be written in decimal, as 0x hex, or in octal with a leading 0, so
    // 010 means 8. Text that is no number counts as 0.
    const std::uint64_t start = argc > 2 ? std::strtoull(argv[2], nullptr, 0) : 0;
    // Without LENGTH the range runs from START to the end, by the size stat gives. START is capped
    // at that size first, because the unsigned subtraction would wrap otherwise: at a size of
    // 1000, START 400 leaves 600 and START 1500 leaves 0. A LENGTH from the command line is passed
    // on as given.
    const std::uint64_t length =
        argc > 3 ? std::strtoull(argv[3], nullptr, 0) : static_cast<std::uint64_t>(status.st_size) - std::min<std::uint64_t>(start, status.st_size);
    auto device = std::make_shared<velmora::FileVolumeDevice>(argv[1]);
    const auto began = std::chrono::steady_clock::now();
    const velmora::RecordHarvest harvest = velmora::HarvestRecords(device, start, length);
    const auto harvested = std::chrono::steady_clock::now();
    // The search is handed the finds and not the device, so the two times keep the harvest apart
    // from the piecing together.
    const auto systems = velmora::FindFileSystems(harvest.Finds);
    const auto searched = std::chrono::steady_clock::now();
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };

    std::printf("harvest: %llu bytes in %.1f ms, %zu records, %zu boot sectors, %zu system records, %zu folder indexes, "
                "%zu index blocks, %llu clues left out, %zu unread ranges%s\n",
                static_cast<unsigned long long>(harvest.BytesDone), ms(harvested - began), harvest.Finds.Records.size(),
                harvest.Finds.BootSectors.size(), harvest.Finds.SystemRecords.size(), harvest.Finds.FolderIndexes.size(),
                harvest.Finds.IndexBlocks.size(), static_cast<unsigned long long>(harvest.CluesLeftOut), harvest.Unread.size(),
                harvest.Stopped ? ", stopped" : "");
    // Ranges are half-open: End is the first byte after the unread part.
    for (const auto& unread : harvest.Unread)
        std::printf("  unread [%llu, %llu)\n", static_cast<unsigned long long>(unread.Begin),
                    static_cast<unsigned long long>(unread.End));
    std::printf("search: %zu file systems in %.1f ms\n", systems.size(), ms(searched - harvested));
    for (const auto& found : systems) {
        std::printf("file system at byte %llu: %s", static_cast<unsigned long long>(found.VolumeStart), SourceName(found.Source));
        // An inferred geometry shows its clue count even at 0 of 0; one from another source shows
        // it only when there were clues.
        if (found.Source == velmora::GeometrySource::Inferred || found.Clues > 0)
            std::printf(" (%u of %u clues agree)", found.AgreeingClues, found.Clues);
        std::printf(", cluster %llu, sectors %lld, record %d, MFT at cluster %lld, mirror at %lld, %zu MFT runs, "
                    "%llu records (%llu in use)\n",
                    static_cast<unsigned long long>(found.Geometry.ClusterBytes()), static_cast<long long>(found.Geometry.TotalSectors),
                    found.Geometry.FileRecordBytes, static_cast<long long>(found.Geometry.MFTCluster),
                    static_cast<long long>(found.Geometry.MFTMirrorCluster), found.MFTExtents.size(),
                    static_cast<unsigned long long>(found.RecordsFound), static_cast<unsigned long long>(found.InUseRecords));
        // The last record is inclusive, hence the minus 1: FirstRecord 100 with RecordCount 50
        // prints 100-149.
        for (const auto& fragment : found.Fragments)
            std::printf("  records %llu-%llu at byte %llu\n", static_cast<unsigned long long>(fragment.FirstRecord),
                        static_cast<unsigned long long>(fragment.FirstRecord + fragment.RecordCount - 1),
                        static_cast<unsigned long long>(fragment.DiskByte));
    }
    return 0;
}
