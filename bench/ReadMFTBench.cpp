// Reads the MFT of one volume of a source and nothing more: the floor for a scan of it
// through that source's own reader (the container library for E01, VHDX, QCOW2, ...).
// Not a Google Benchmark: compare-scan.sh times it beside velmora-cli scan.
//
//   velmora_read_mft SOURCE [PARTITION]

#include "scan/MFTLocator.h"
#include "source/Source.h"
#include "source/VolumeChoice.h"
#include "volume/SectorReader.h"

#include <cstdio>
#include <optional>
#include <string>

using namespace velmora;

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: velmora_read_mft SOURCE [PARTITION]\n");
        return 64;
    }
    auto opening = OpenSource(argv[1]);
    if (!std::holds_alternative<Source>(opening)) {
        std::fprintf(stderr, "velmora_read_mft: cannot open %s\n", argv[1]);
        return 2;
    }
    const Source& source = std::get<Source>(opening);
    const std::optional<int> partition = argc == 3 ? std::optional(std::stoi(argv[2])) : std::nullopt;
    const auto choice = ChooseVolume(source, partition);
    if (!std::holds_alternative<SourceVolume>(choice)) {
        std::fprintf(stderr, "velmora_read_mft: pick a partition\n");
        return 64;
    }
    Volume volume;
    volume.DriveName = "C:";
    volume.Device = std::get<SourceVolume>(choice).Device;
    MFTLayout layout;
    if (LocateMFT(volume, layout) != VolumeCheck::Passed) {
        std::fprintf(stderr, "velmora_read_mft: no MFT found\n");
        return 2;
    }

    // The MFT's extents in 4 MiB pieces, each byte looked at once so that nothing is skipped.
    const VolumeGeometry& geometry = volume.Geometry;
    const std::uint64_t clusterBytes = std::uint64_t(geometry.SectorsPerCluster) * std::uint64_t(geometry.BytesPerSector);
    const std::uint64_t pieceClusters = std::max<std::uint64_t>(1, (std::uint64_t{4} << 20) / clusterBytes);
    std::vector<std::byte> piece;
    std::uint64_t total = 0;
    unsigned checksum = 0;
    for (const DataRun& extent : layout.MFTExtents) {
        for (std::int64_t done = 0; done < extent.Count;) {
            const auto clusters = std::min<std::uint64_t>(pieceClusters, std::uint64_t(extent.Count - done));
            piece.resize(clusters * clusterBytes);
            ReadSectors(volume, ClusterToSector(geometry, extent.LCN + done), piece);
            for (std::size_t i = 0; i < piece.size(); i += 64) checksum += std::to_integer<unsigned>(piece[i]);
            total += piece.size();
            done += static_cast<std::int64_t>(clusters);
        }
    }
    std::printf("%llu MFT bytes read (checksum %u)\n", static_cast<unsigned long long>(total), checksum);
    return 0;
}
