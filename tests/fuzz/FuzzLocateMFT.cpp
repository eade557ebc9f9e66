// The checks before a scan over an arbitrary boot sector and MFT record 0.
//
// Input: the volume's first 512 bytes (its boot sector), then the bytes that lie where
// that boot sector says the MFT starts, so a mutation of either part reaches LocateMFT.
// The MFT bytes are placed there when that lies within the first MiB; otherwise they
// follow the boot sector, and the MFT reads as zeros.

#include "FuzzSupport.h"
#include "scan/MFTLocator.h"
#include "volume/BootSector.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/SectorReader.h"

using namespace velmora;

namespace {

constexpr std::size_t BootBytes = 512;
constexpr std::uint64_t PlacementLimit = 1 << 20;

std::vector<std::byte> VolumeImage(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader in(data, size);
    std::vector<std::byte> image = in.Take(BootBytes);
    image.resize(BootBytes);
    std::vector<std::byte> mft = in.Rest();

    const LittleEndianReader boot(image);
    VolumeGeometry geometry;
    geometry.BytesPerSector = *boot.U16(BootSectorField::BytesPerSector);
    geometry.SectorsPerCluster = DecodeSectorsPerCluster(*boot.U8(BootSectorField::SectorsPerCluster));
    geometry.MFTCluster = static_cast<std::int64_t>(*boot.U64(BootSectorField::MFTCluster));
    std::uint64_t at = BootBytes;
    if (geometry.BytesPerSector > 0) {
        const auto sector = static_cast<std::uint64_t>(ClusterToSector(geometry, geometry.MFTCluster));
        const std::uint64_t offset = SectorByteOffset(sector, geometry.BytesPerSector);
        if (offset >= BootBytes && offset <= PlacementLimit) at = offset;
    }
    image.resize(static_cast<std::size_t>(at), std::byte{0});
    image.insert(image.end(), mft.begin(), mft.end());
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Volume volume;
    volume.DriveName = "C:";
    volume.Device = std::make_shared<MemoryVolumeDevice>(VolumeImage(data, size));
    MFTLayout layout;
    const VolumeCheck check = LocateMFT(volume, layout);

    if (check != VolumeCheck::Passed) return 0;
    // A volume that passes has a usable geometry and names the MFT's extents from a
    // whole record 0.
    const VolumeGeometry& geometry = volume.Geometry;
    const auto isPowerOfTwo = [](std::int64_t v) { return v > 0 && (v & (v - 1)) == 0; };
    FUZZ_CHECK(isPowerOfTwo(geometry.BytesPerSector) && geometry.BytesPerSector >= MinBytesPerSector &&
               geometry.BytesPerSector <= MaxBytesPerSector);
    FUZZ_CHECK(isPowerOfTwo(geometry.SectorsPerCluster) &&
               static_cast<std::int64_t>(geometry.ClusterBytes()) <= MaxClusterBytes);
    FUZZ_CHECK(geometry.TotalSectors > 0 && geometry.MFTCluster != 0 &&
               static_cast<std::uint64_t>(geometry.MFTCluster) < geometry.ClusterCount() &&
               static_cast<std::uint64_t>(geometry.MFTMirrorCluster) < geometry.ClusterCount());
    FUZZ_CHECK(isPowerOfTwo(geometry.FileRecordBytes) && geometry.FileRecordBytes >= MinRecordBytes &&
               geometry.FileRecordBytes <= MaxRecordBytes);
    FUZZ_CHECK(layout.MFTRecordSize >= 512 && layout.MFTRecordSize <= MaxMFTRecordSize &&
               layout.MFTRecordSize % 512 == 0);
    FUZZ_CHECK(layout.RecordZero.size() == static_cast<std::size_t>(layout.MFTRecordSize));
    FUZZ_CHECK(!layout.MFTExtents.empty());
    for (const DataRun& extent : layout.MFTExtents) FUZZ_CHECK(!extent.IsHole() && extent.LCN >= 0 && extent.Count > 0);
    // No more runs than a record has room for: each takes at least two bytes.
    FUZZ_CHECK(layout.MFTExtents.size() <= static_cast<std::size_t>(layout.MFTRecordSize) / 2);
    return 0;
}
