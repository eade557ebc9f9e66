#include "scan/MFTLoader.h"

#include "scan/LoadBudget.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

void NoteUnreadMFTBytes(MFTLayout& mft, std::uint64_t begin, std::uint64_t end, std::uint64_t volumeByte,
                        UnreadableWhy why)
{
    const auto recordSize = static_cast<std::uint64_t>(std::max(mft.MFTRecordSize, 1));
    end = std::min(end, mft.LoadedBytes());
    if (begin >= end) return;
    mft.Unreadable.Add({static_cast<std::int64_t>(begin / recordSize),
                        static_cast<std::int64_t>((end + recordSize - 1) / recordSize), volumeByte,
                        volumeByte + (end - begin), why});
}

bool PrepareMFTLoad(ScanState& state, ScanProgressHost& host, ScanEnvironment& environment, Progress& progress)
{
    const VolumeGeometry& geometry = state.ScannedVolume.Geometry;
    MFTLayout& mft = state.MFT;

    host.FlushMemory(MemoryFlushBlocks(environment.AvailablePhysicalMemory()), [&] { progress.Pump(); });

    const auto clusterBytes = static_cast<std::int64_t>(geometry.SectorsPerCluster) * geometry.BytesPerSector;
    // No MFT is larger than its volume: a damaged record 0 naming more is not read in
    // full. Below 512 MiB the volume's size is not trusted for it, as a damaged total
    // sector count would cut a sound MFT.
    std::int64_t budget = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(geometry.ClusterCount()), clusterBytes, &budget))
        budget = INT64_MAX;
    budget = std::max(budget, MFTSanityFloor);
    if (state.MFTLoadBudget > 0) budget = std::min(budget, state.MFTLoadBudget);
    if (mft.RecordSource) {
        // The MFT's own device holds what its owner set in MFTLoadSize; the budget cuts it
        // at a whole record, as it cuts one read through the extents.
        // Without a geometry there is no volume's size to hold it to.
        const std::int64_t limit = geometry.ClusterCount() > 0 ? budget
                                   : state.MFTLoadBudget > 0  ? state.MFTLoadBudget
                                                              : INT64_MAX;
        const std::int64_t whole = std::max<std::int64_t>(mft.MFTLoadSize, 0);
        const std::int64_t recordSize = std::max(mft.MFTRecordSize, 1);
        mft.MFTLoadSize = whole <= limit ? whole : limit / recordSize * recordSize;
        mft.MFTWholeSize = whole;
        mft.Unreadable.Clear();
        return progress.Continue();
    }
    // The scan keeps no more of the MFT than a few blocks, whatever memory there is.
    const MFTFit fit = FitMFTToMemory(mft.MFTExtents, clusterBytes, UINT64_MAX, budget);
    mft.MFTLoadSize = fit.LoadBytes;
    mft.MFTWholeSize = fit.WholeBytes;
    mft.Unreadable.Clear();
    return progress.Continue();
}

} // namespace velmora
