#include "scan/FoundFileSystemScan.h"

#include "scan/HarvestedMFTDevice.h"
#include "scan/MFTLocator.h"
#include "scan/RecordSizeProbe.h"
#include "volume/ByteRangeDevice.h"

#include <algorithm>

namespace velmora {

namespace {

// The record size the search gives, else the one the first record found says of itself.
std::int32_t FoundRecordSize(const VolumeDevice& searched, const FoundFileSystem& found)
{
    const std::int32_t given = found.Geometry.FileRecordBytes;
    if (given >= 512 && given <= MaxMFTRecordSize && (given & (given - 1)) == 0) return given;
    for (const MFTFragment& fragment : found.Fragments)
        if (const auto size = RecordSizeAt(searched, fragment.DiskByte)) return *size;
    return 0;
}

// The volume's bytes: its sectors and the backup boot sector after them; the rest of the
// device when they are not known.
std::uint64_t FoundVolumeBytes(const VolumeGeometry& geometry)
{
    std::uint64_t bytes = 0;
    if (geometry.BytesPerSector <= 0 || geometry.TotalSectors <= 0 ||
        __builtin_mul_overflow(static_cast<std::uint64_t>(geometry.TotalSectors) + 1,
                               static_cast<std::uint64_t>(geometry.BytesPerSector), &bytes))
        return UINT64_MAX;
    return bytes;
}

} // namespace

PlacedFileSystem PlaceFoundFileSystem(const ScanState& state, std::shared_ptr<const VolumeDevice> searched,
                                      const FoundFileSystem& found)
{
    PlacedFileSystem placed;
    Volume& volume = placed.PlacedVolume;
    volume.DriveName = state.ScannedVolume.DriveName.empty() ? "C:" : state.ScannedVolume.DriveName;
    volume.Geometry = found.Geometry;
    // Without a geometry no cluster can be found: the files are listed without data.
    if (found.Source == GeometrySource::Unknown) volume.Geometry.SectorsPerCluster = 0;
    volume.Device = std::make_shared<ByteRangeDevice>(searched, found.VolumeStart, FoundVolumeBytes(found.Geometry));
    // What the device holds of the volume, so that clusters past a cut image's end are told.
    if (found.SearchedEnd > found.VolumeStart) volume.DeviceBytes = found.SearchedEnd - found.VolumeStart;

    MFTLayout& mft = placed.MFT;
    mft.MFTRecordSize = FoundRecordSize(*searched, found);
    if (mft.MFTRecordSize == 0) return placed;
    auto records = std::make_shared<HarvestedMFTDevice>(searched, found.Fragments,
                                                        static_cast<std::uint32_t>(mft.MFTRecordSize));
    mft.MFTLoadSize = static_cast<std::int64_t>(std::min<std::uint64_t>(records->Bytes(), INT64_MAX));
    mft.MFTWholeSize = mft.MFTLoadSize;
    mft.MFTExtents = found.MFTExtents;
    const bool recordZeroFound = std::any_of(found.Fragments.begin(), found.Fragments.end(),
                                             [](const MFTFragment& f) { return f.FirstRecord == 0 && f.RecordCount > 0; });
    if (recordZeroFound) {
        mft.RecordZero.assign(static_cast<std::size_t>(mft.MFTRecordSize), std::byte{0});
        if (!records->ReadAt(0, mft.RecordZero)) mft.RecordZero.clear();
    }
    mft.RecordSource = std::move(records);
    return placed;
}

ScanResult ScanFoundFileSystem(ScanState& state, ScanProgressHost& progress, ScanEnvironment& environment,
                               std::shared_ptr<const VolumeDevice> searched, const FoundFileSystem& found)
{
    PlacedFileSystem placed = PlaceFoundFileSystem(state, std::move(searched), found);
    return ScanPlacedMFT(state, progress, environment, std::move(placed.PlacedVolume), std::move(placed.MFT));
}

} // namespace velmora
