#include "volume/SectorReader.h"

#include "volume/LittleEndianReader.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace velmora {

namespace {

constexpr std::int32_t MinBytesPerSector = 512;
// A volume device answers only whole-sector reads; these are the sizes tried for sector 0.
constexpr int BootReadAttempts = 8;

// An 8-byte boot-sector field kept as a 32-bit geometry value. Values from 2^31 to
// 2^32 - 1 keep their bit pattern (and read as negative); wider values do not fit the
// 32-bit model at all and make the boot sector unusable.
std::optional<std::int32_t> GeometryField(const LittleEndianReader& boot, std::size_t offset)
{
    auto value = boot.U64(offset);
    if (!value || (*value >> 32) != 0) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

} // namespace

std::int64_t ClusterToSector(const VolumeGeometry& geometry, std::int64_t cluster)
{
    // Wrapping multiplication: a damaged run list must not make this undefined.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(cluster) *
                                     static_cast<std::uint64_t>(geometry.SectorsPerCluster));
}

std::uint64_t SectorByteOffset(std::uint32_t sector, std::int32_t bytesPerSector)
{
    const auto size = static_cast<std::uint32_t>(bytesPerSector);
    // 64-bit: for 1-byte sectors there are 2^32 sectors per 4 GiB.
    const std::uint64_t sectorsPer4GiB = std::uint64_t{0xFFFFFFFFu / size} + 1;
    const auto low = static_cast<std::uint32_t>(sector % sectorsPer4GiB * size);
    const auto high = static_cast<std::uint32_t>(sector / sectorsPer4GiB);
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

bool ReadSectors(const Volume& volume, std::uint32_t sector, std::span<std::byte> buffer)
{
    // The device zeroes what a successful read did not reach; every other way out zeroes
    // the whole buffer, so the buffer is written once on the fast path.
    const std::int32_t bytesPerSector = volume.Geometry.BytesPerSector;
    const bool accepted =
        static_cast<std::int64_t>(sector) <= static_cast<std::int64_t>(volume.Geometry.TotalSectors) &&
        bytesPerSector > 0 && buffer.size() % static_cast<std::size_t>(bytesPerSector) == 0 && volume.Device;
    if (accepted && (buffer.empty() || volume.Device->ReadAt(SectorByteOffset(sector, bytesPerSector), buffer)))
        return true;
    std::fill(buffer.begin(), buffer.end(), std::byte{0});
    return false;
}

bool ReadBootSector(Volume& volume)
{
    VolumeGeometry& geometry = volume.Geometry;
    geometry.SectorsPerCluster = 0;
    geometry.TotalSectors = 0;
    geometry.MFTCluster = 0;

    std::vector<std::byte> sector;
    bool read = false;
    for (int k = 1; k <= BootReadAttempts && !read; ++k) {
        geometry.BytesPerSector = MinBytesPerSector * k;
        sector.assign(static_cast<std::size_t>(geometry.BytesPerSector), std::byte{0});
        read = ReadSectors(volume, 0, sector);
    }
    if (!read) return false;

    const LittleEndianReader boot(sector);
    geometry.BytesPerSector = *boot.U16(0x0B);
    if (geometry.BytesPerSector < MinBytesPerSector) return false;

    // Zero sectors per cluster would map every cluster to sector 0.
    geometry.SectorsPerCluster = *boot.U8(0x0D);
    if (geometry.SectorsPerCluster == 0) return false;

    auto totalSectors = GeometryField(boot, 0x28);
    if (!totalSectors) return false;
    geometry.TotalSectors = *totalSectors;

    auto mftCluster = GeometryField(boot, 0x30);
    if (!mftCluster) return false;
    geometry.MFTCluster = *mftCluster;
    return geometry.MFTCluster != 0;
}

} // namespace velmora
