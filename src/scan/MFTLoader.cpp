#include "scan/MFTLoader.h"

#include "scan/LoadBudget.h"
#include "scan/MFTPieceReader.h"
#include "volume/PageMemory.h"
#include "volume/SectorReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace velmora {

namespace {

std::int64_t ClusterBytes(const VolumeGeometry& geometry)
{
    return static_cast<std::int64_t>(geometry.SectorsPerCluster) * geometry.BytesPerSector;
}

// What the scan builds beside the loaded MFT (results, folder tree, fingerprints, the
// read-ahead's records) needs room too: the MFT's load is cut until both fit. Only a
// floor: the files listed are not known yet, and the scan cuts itself short should it
// run out after all.
std::size_t ScanRoom(const MFTLayout& mft)
{
    constexpr std::size_t Base = std::size_t{2} << 20;
    constexpr std::size_t PerRecord = 64;
    return Base + static_cast<std::size_t>(mft.RecordsIn(mft.MFTLoadSize)) * PerRecord;
}

// Whether MFTBuffer can be had for MFTLoadSize bytes (and a record's slack), with room for
// the scan beside it; false leaves MFTBuffer empty.
bool TrySizingBuffer(MFTLayout& mft)
{
    mft.MFTBuffer.clear();
    mft.MFTBuffer.shrink_to_fit();
    try {
        mft.MFTBuffer.resize(static_cast<std::size_t>(mft.MFTLoadSize) + 1024); // left unzeroed: every byte is read or zeroed
        if (AddressSpaceFor(ScanRoom(mft))) return true;
    } catch (const std::bad_alloc&) {
    }
    mft.MFTBuffer.clear();
    mft.MFTBuffer.shrink_to_fit();
    return false;
}

// Sizes MFTBuffer for the load. When the system refuses that much, the load is cut at its
// end, as for an MFT too large for memory, to about the most that fits (found by halving
// the difference, which costs a mapping each and no reads); the caller says so.
void SizeBufferForLoad(MFTLayout& mft, std::int64_t clusterBytes)
{
    if (TrySizingBuffer(mft)) return;
    const std::vector<DataRun> whole = mft.MFTExtents;
    const auto cutTo = [&](std::int64_t bytes) {
        mft.MFTExtents = whole;
        mft.MFTLoadSize = FitMFTToMemory(mft.MFTExtents, clusterBytes, UINT64_MAX, std::max(bytes, clusterBytes)).LoadBytes;
    };
    std::int64_t fits = 0;
    std::int64_t refused = mft.MFTLoadSize;
    while (refused - fits > std::max(clusterBytes, refused / 64)) {
        const std::int64_t middle = fits + (refused - fits) / 2;
        cutTo(middle);
        if (TrySizingBuffer(mft)) fits = mft.MFTLoadSize;
        else refused = mft.MFTLoadSize;
    }
    cutTo(fits);
    if (fits > 0 && TrySizingBuffer(mft)) return;
    // Not even one cluster beside the room: the smallest load, or none at all.
    mft.MFTBuffer.clear();
    cutTo(clusterBytes);
    try {
        mft.MFTBuffer.resize(static_cast<std::size_t>(mft.MFTLoadSize) + 1024);
        return;
    } catch (const std::bad_alloc&) {
    }
    mft.MFTExtents.clear();
    mft.MFTLoadSize = 0;
}

} // namespace

void NoteUnreadMFTBytes(MFTLayout& mft, std::uint64_t begin, std::uint64_t end, std::uint64_t volumeByte,
                        UnreadableWhy why)
{
    const auto recordSize = static_cast<std::uint64_t>(std::max(mft.MFTRecordSize, 1));
    const auto loaded = static_cast<std::uint64_t>(std::max<std::int64_t>(mft.MFTLoadSize, 0));
    end = std::min(end, loaded);
    if (begin >= end) return;
    mft.Unreadable.Add({static_cast<std::int64_t>(begin / recordSize),
                        static_cast<std::int64_t>((end + recordSize - 1) / recordSize), volumeByte,
                        volumeByte + (end - begin), why});
}

void NoteLostMFTPages(MFTLayout& mft, const VolumeGeometry& geometry)
{
    const std::uint64_t loaded = mft.LoadedBytes();
    const auto clusterBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(ClusterBytes(geometry), 0));
    for (const LostBytes& lost : LostPagesIn(std::span(mft.MFTBuffer).first(static_cast<std::size_t>(loaded)))) {
        // A lost stretch may cross from one extent into the next, far away on the volume.
        std::uint64_t extentStart = 0;
        for (const DataRun& extent : mft.MFTExtents) {
            const std::uint64_t extentEnd = extentStart + static_cast<std::uint64_t>(extent.Count) * clusterBytes;
            const std::uint64_t begin = std::max<std::uint64_t>(lost.Begin, extentStart);
            const std::uint64_t end = std::min<std::uint64_t>(lost.End, extentEnd);
            if (begin < end)
                NoteUnreadMFTBytes(mft, begin, end,
                                   static_cast<std::uint64_t>(extent.LCN) * clusterBytes + (begin - extentStart),
                                   UnreadableWhy::ReadFailed);
            extentStart = extentEnd;
        }
    }
}

bool LoadMFT(ScanState& state, ScanProgressHost& host, ScanEnvironment& environment, Progress& progress)
{
    const VolumeGeometry& geometry = state.ScannedVolume.Geometry;
    MFTLayout& mft = state.MFT;

    host.FlushMemory(MemoryFlushBlocks(environment.AvailablePhysicalMemory()), [&] { progress.Pump(); });

    const std::int64_t clusterBytes = ClusterBytes(geometry);
    // No MFT is larger than its volume: a damaged record 0 naming more is not loaded in
    // full. Below 512 MiB the volume's size is not trusted for it, as a damaged total
    // sector count would cut a sound MFT.
    std::int64_t budget = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(geometry.ClusterCount()), clusterBytes, &budget))
        budget = INT64_MAX;
    budget = std::max(budget, MFTSanityFloor);
    if (state.MFTLoadBudget > 0) budget = std::min(budget, state.MFTLoadBudget);
    const MFTFit fit = FitMFTToMemory(mft.MFTExtents, clusterBytes, environment.AvailablePhysicalMemory(), budget);
    mft.MFTLoadSize = fit.LoadBytes;
    mft.MFTWholeSize = fit.WholeBytes;
    mft.Unreadable.Clear();
    SizeBufferForLoad(mft, clusterBytes);
    const std::size_t bufferSize = mft.MFTBuffer.size();

    MFTPieceReader reader(state.ScannedVolume, [&] { return progress.Continue(); });
    std::size_t position = 0;
    const auto readInto = [&](std::int64_t cluster, std::int64_t clusters) {
        const auto bytes = static_cast<std::size_t>(clusters * clusterBytes);
        const auto end = std::min(position + bytes, bufferSize);
        const auto sector = static_cast<std::uint64_t>(ClusterToSector(geometry, cluster));
        const std::uint64_t volumeByte = SectorByteOffset(sector, geometry.BytesPerSector);
        for (const UnreadBytes& unread : reader.Read(sector, std::span(mft.MFTBuffer).subspan(position, end - position)))
            NoteUnreadMFTBytes(mft, position + unread.Begin, position + unread.End, volumeByte + unread.Begin, unread.Why);
        position = end;
    };

    bool stopped = false;
    for (const DataRun& extent : mft.MFTExtents) {
        const bool going = progress.Continue();
        progress.SetGauge(0);
        if (!going) {
            stopped = true;
            break;
        }
        const std::int64_t chunks = extent.Count / MFTChunkClusters;
        for (std::int64_t j = 0; j < chunks; ++j) {
            if (!progress.Continue()) continue;
            progress.SetGauge(static_cast<int>(std::nearbyint(static_cast<double>(j) * 100.0 / static_cast<double>(chunks))));
            readInto(extent.LCN + j * MFTChunkClusters, MFTChunkClusters);
        }
        readInto(extent.LCN + chunks * MFTChunkClusters, extent.Count % MFTChunkClusters);
        progress.SetGauge(100);
    }
    std::fill(mft.MFTBuffer.begin() + static_cast<std::ptrdiff_t>(position), mft.MFTBuffer.end(), std::byte{0});
    if (stopped) return false;

    return progress.Continue();
}

} // namespace velmora
