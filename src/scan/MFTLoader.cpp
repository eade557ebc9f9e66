#include "scan/MFTLoader.h"

#include "scan/LoadBudget.h"
#include "volume/SectorReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmora {

bool LoadMFT(ScanState& state, ScanHost& host, Gauge& gauge)
{
    const VolumeGeometry& geometry = state.ScannedVolume.Geometry;
    MFTLayout& mft = state.MFT;

    host.FlushMemory(MemoryFlushBlocks(host.AvailablePhysicalMemory()));

    const std::int64_t clusterBytes = static_cast<std::int64_t>(geometry.SectorsPerCluster) * geometry.BytesPerSector;
    // No MFT is larger than its volume: a damaged record 0 naming more is not loaded in
    // full. Below 512 MiB the volume's size is not trusted for it, as a damaged total
    // sector count would cut a sound MFT.
    std::int64_t budget = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(geometry.ClusterCount()), clusterBytes, &budget))
        budget = INT64_MAX;
    budget = std::max(budget, MFTSanityFloor);
    if (state.MFTLoadBudget > 0) budget = std::min(budget, state.MFTLoadBudget);
    const MFTFit fit = FitMFTToMemory(mft.MFTExtents, clusterBytes, host.AvailablePhysicalMemory(), budget);
    mft.MFTLoadSize = fit.LoadBytes;
    mft.MFTWholeSize = fit.WholeBytes;
    const auto bufferSize = static_cast<std::size_t>(mft.MFTLoadSize) + 1024;
    mft.MFTBuffer.clear();
    mft.MFTBuffer.resize(bufferSize); // left unzeroed: every byte is read or zeroed below

    std::size_t position = 0;
    const auto readInto = [&](std::int64_t cluster, std::int64_t clusters) {
        const auto bytes = static_cast<std::size_t>(clusters * clusterBytes);
        const auto end = std::min(position + bytes, bufferSize);
        const auto sector = static_cast<std::uint64_t>(ClusterToSector(geometry, cluster));
        ReadSectors(state.ScannedVolume, sector, std::span(mft.MFTBuffer).subspan(position, end - position));
        position = end;
    };

    bool stopped = false;
    for (const ClusterRun& extent : mft.MFTExtents) {
        host.PumpEvents();
        gauge.Set(0);
        if (!state.ScanActive) {
            stopped = true;
            break;
        }
        const std::int64_t chunks = extent.Count / MFTChunkClusters;
        for (std::int64_t j = 0; j < chunks; ++j) {
            host.PumpEvents();
            if (!state.ScanActive) continue;
            gauge.Set(static_cast<int>(std::nearbyint(static_cast<double>(j) * 100.0 / static_cast<double>(chunks))));
            readInto(extent.LCN + j * MFTChunkClusters, MFTChunkClusters);
        }
        readInto(extent.LCN + chunks * MFTChunkClusters, extent.Count % MFTChunkClusters);
        gauge.Set(100);
    }
    std::fill(mft.MFTBuffer.begin() + static_cast<std::ptrdiff_t>(position), mft.MFTBuffer.end(), std::byte{0});
    if (stopped) return false;

    host.PumpEvents();
    return state.ScanActive;
}

} // namespace velmora
