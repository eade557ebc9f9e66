#include "scan/MFTLocator.h"

#include "scan/LoadedRecords.h"
#include "volume/BootSector.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/SectorReader.h"
#include "volume/StreamLayout.h"
#include "volume/UpdateSequence.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace velmora {

namespace {

// The MFT's extents as record 0 names them: the runs of its unnamed data up to the first
// hole, which no MFT has. Record 0 is read before the MFT is loaded, so only its own
// runs count, not those of extension records its attribute list may name.
std::vector<DataRun> MFTExtentsOf(const Volume& volume, std::span<const std::byte> record)
{
    const LayoutResult decoded = DecodeStreamLayout(record, 0, u"", VolumeRecordSource(volume));
    if (decoded.Problem != LayoutProblem::None || decoded.Layout.Resident) return {};
    std::vector<DataRun> runs = decoded.Layout.Runs;
    runs.erase(std::find_if(runs.begin(), runs.end(), [](const DataRun& run) { return run.IsHole(); }), runs.end());
    return runs;
}

// Record 0 read from the cluster `cluster` (the MFT's or its mirror's) into `record`, and
// the extents it names; the record size, or nothing when the record is unusable.
std::optional<std::int32_t> ReadRecordZero(const Volume& volume, std::int64_t cluster, std::vector<std::byte>& record,
                                           std::vector<DataRun>& extents)
{
    const VolumeGeometry& geometry = volume.Geometry;
    const auto bytesPerSector = static_cast<std::size_t>(geometry.BytesPerSector);
    const auto firstSector = static_cast<std::uint64_t>(ClusterToSector(geometry, cluster));

    record.assign(bytesPerSector, std::byte{0});
    if (!ReadSectors(volume, firstSector, record)) return std::nullopt;

    // The record size follows from the update sequence, one entry per 512-byte stride,
    // so a volume with 4096-byte sectors gets its 4 KiB records right.
    const std::size_t updateSequenceCount = *LittleEndianReader(record).U16(RecordField::UpdateSequenceCount);
    const std::size_t recordSize = RecordSizeFromUpdateSequence(updateSequenceCount);
    if (recordSize == 0 || recordSize > static_cast<std::size_t>(MaxMFTRecordSize)) return std::nullopt;

    // Read all of record 0, not just its first sector: the MFT's run list may reach past
    // it. Should the longer read fail, the first sector is used and the rest stays zero.
    const std::size_t wholeSectors = (recordSize + bytesPerSector - 1) / bytesPerSector * bytesPerSector;
    if (wholeSectors > bytesPerSector) {
        std::vector<std::byte> whole(wholeSectors);
        if (ReadSectors(volume, firstSector, whole)) record = std::move(whole);
    }
    record.resize(recordSize, std::byte{0});

    extents = MFTExtentsOf(volume, record);
    if (extents.empty()) return std::nullopt;
    return static_cast<std::int32_t>(recordSize);
}

} // namespace

VolumeCheck LocateMFT(Volume& volume, MFTLayout& layout)
{
    volume.Problem = VolumeProblem::None;
    volume.UsedMFTMirror = false;
    if (!volume.Device || !volume.Device->Exists()) return VolumeCheck::DriveNotFound;
    if (!ReadBootSector(volume)) return VolumeCheck::BootSectorUnreadable;

    auto recordSize = ReadRecordZero(volume, volume.Geometry.MFTCluster, layout.RecordZero, layout.MFTExtents);
    // A damaged record 0 has a copy at the start of $MFTMirr.
    if (!recordSize && volume.Geometry.MFTMirrorCluster != 0 &&
        (recordSize = ReadRecordZero(volume, volume.Geometry.MFTMirrorCluster, layout.RecordZero, layout.MFTExtents)))
        volume.UsedMFTMirror = true;
    if (!recordSize) {
        volume.Problem = volume.ShorterThanItsVolume() ? VolumeProblem::ImageShorterThanVolume
                                                       : VolumeProblem::MFTRecordDamaged;
        return VolumeCheck::MFTUnreadable;
    }
    layout.MFTRecordSize = *recordSize;
    return VolumeCheck::Passed;
}

} // namespace velmora
