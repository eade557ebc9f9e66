#include "scan/LoadedRecords.h"

#include "volume/PageMemory.h"
#include "volume/SectorReader.h"

#include <algorithm>

namespace velmora {

std::span<const std::byte> LoadedRecord(const MFTLayout& mft, std::uint64_t number)
{
    const auto size = static_cast<std::uint64_t>(std::max(mft.MFTRecordSize, 0));
    if (size == 0 || number >= mft.LoadedBytes() / size) return {};
    return std::span<const std::byte>(mft.MFTBuffer).subspan(static_cast<std::size_t>(number * size),
                                                             static_cast<std::size_t>(size));
}

std::optional<std::uint64_t> LoadedRecordNumber(const MFTLayout& mft, std::int64_t recordOffset)
{
    const std::int64_t size = mft.MFTRecordSize;
    if (size <= 0 || recordOffset < 0 || recordOffset % size != 0) return std::nullopt;
    const auto number = static_cast<std::uint64_t>(recordOffset / size);
    if (LoadedRecord(mft, number).empty()) return std::nullopt;
    return number;
}

bool LoadedRecordLost(const MFTLayout& mft, std::uint64_t number)
{
    if (mft.Unreadable.Contains(static_cast<std::int64_t>(number))) return true;
    const auto record = LoadedRecord(mft, number);
    return !record.empty() && !LostPagesIn(record).empty();
}

RecordSource LoadedRecordSource(const ScanState& state)
{
    RecordSource source = VolumeRecordSource(state.ScannedVolume);
    source.RecordAt = [&state](std::uint64_t number) { return LoadedRecord(state.MFT, number); };
    return source;
}

RecordSource VolumeRecordSource(const Volume& volume)
{
    const VolumeGeometry& geometry = volume.Geometry;
    RecordSource source;
    source.ClusterBytes = static_cast<std::int64_t>(geometry.BytesPerSector) * geometry.SectorsPerCluster;
    source.ReadClusters = [&volume](std::int64_t lcn, std::span<std::byte> bytes) {
        const std::int64_t sector = ClusterToSector(volume.Geometry, lcn);
        return sector >= 0 && static_cast<bool>(ReadSectors(volume, static_cast<std::uint64_t>(sector), bytes));
    };
    return source;
}

} // namespace velmora
