#include "volume/SectorReader.h"

#include "volume/LittleEndianReader.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace velmora {

namespace {

constexpr std::int32_t MinBytesPerSector = 512;
constexpr std::int32_t MaxBytesPerSector = 4096;
// A volume device answers only whole-sector reads; these are the sizes tried for sector 0.
constexpr int BootReadAttempts = 8;
constexpr std::uint8_t LargestPlainSectorsPerCluster = 0x80;

constexpr std::size_t BytesPerSectorOffset = 0x0B;
constexpr std::size_t SectorsPerClusterOffset = 0x0D;
constexpr std::size_t TotalSectorsOffset = 0x28;
constexpr std::size_t MFTClusterOffset = 0x30;
constexpr std::size_t MFTMirrorClusterOffset = 0x38;

// An 8-byte count or cluster number; values of 2^63 and more are damage, not a size.
std::optional<std::int64_t> GeometryField(const LittleEndianReader& boot, std::size_t offset)
{
    const auto value = boot.U64(offset);
    if (!value || *value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

// The geometry of one boot sector, or nothing when it is unusable. BytesPerSector is
// what the sector says, whatever size it was read with.
std::optional<VolumeGeometry> DecodeBootSector(std::span<const std::byte> sector)
{
    const LittleEndianReader boot(sector);
    VolumeGeometry geometry;
    const auto bytesPerSector = boot.U16(BytesPerSectorOffset);
    if (!bytesPerSector || *bytesPerSector < MinBytesPerSector) return std::nullopt;
    geometry.BytesPerSector = *bytesPerSector;

    // Zero sectors per cluster would map every cluster to sector 0.
    geometry.SectorsPerCluster = DecodeSectorsPerCluster(*boot.U8(SectorsPerClusterOffset));
    if (geometry.SectorsPerCluster == 0 ||
        std::int64_t{geometry.SectorsPerCluster} * geometry.BytesPerSector > MaxClusterBytes)
        return std::nullopt;

    const auto totalSectors = GeometryField(boot, TotalSectorsOffset);
    const auto mftCluster = GeometryField(boot, MFTClusterOffset);
    if (!totalSectors || !mftCluster || *mftCluster == 0) return std::nullopt;
    // Every byte offset inside the volume must fit 63 bits.
    if (*totalSectors > std::numeric_limits<std::int64_t>::max() / geometry.BytesPerSector) return std::nullopt;
    geometry.TotalSectors = *totalSectors;
    geometry.MFTCluster = *mftCluster;
    geometry.MFTMirrorCluster = GeometryField(boot, MFTMirrorClusterOffset).value_or(0);
    return geometry;
}

// Sector 0 read with the first size from 512 to 4096 bytes that the device answers.
std::optional<std::vector<std::byte>> ReadFirstSector(Volume& volume)
{
    std::vector<std::byte> sector;
    for (int k = 1; k <= BootReadAttempts; ++k) {
        volume.Geometry.BytesPerSector = MinBytesPerSector * k;
        sector.assign(static_cast<std::size_t>(volume.Geometry.BytesPerSector), std::byte{0});
        if (ReadSectors(volume, 0, sector)) return sector;
    }
    return std::nullopt;
}

// The backup boot sector: the last sector of the device, for each sector size it may have.
std::optional<VolumeGeometry> ReadBackupBootSector(const Volume& volume)
{
    for (std::int32_t size = MinBytesPerSector; size <= MaxBytesPerSector; size *= 2) {
        if (volume.DeviceBytes < 2 * static_cast<std::uint64_t>(size)) break;
        std::vector<std::byte> sector(static_cast<std::size_t>(size));
        const std::uint64_t lastSector = volume.DeviceBytes / static_cast<std::uint64_t>(size) - 1;
        if (!volume.Device->ReadAt(lastSector * static_cast<std::uint64_t>(size), sector)) continue;
        const auto geometry = DecodeBootSector(sector);
        if (geometry && geometry->BytesPerSector == size) return geometry;
    }
    return std::nullopt;
}

} // namespace

std::int32_t DecodeSectorsPerCluster(std::uint8_t value)
{
    if (value <= LargestPlainSectorsPerCluster) return value;
    const int shift = 256 - value;
    // Beyond 2^30 the count would not fit; no real volume comes near.
    return shift <= 30 ? std::int32_t{1} << shift : 0;
}

std::int64_t ClusterToSector(const VolumeGeometry& geometry, std::int64_t cluster)
{
    // Wrapping multiplication: a damaged run list must not make this undefined.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(cluster) *
                                     static_cast<std::uint64_t>(geometry.SectorsPerCluster));
}

std::uint64_t SectorByteOffset(std::uint64_t sector, std::int32_t bytesPerSector)
{
    return sector * static_cast<std::uint64_t>(bytesPerSector);
}

bool ReadSectors(const Volume& volume, std::uint64_t sector, std::span<std::byte> buffer)
{
    // The device zeroes what a successful read did not reach; every other way out zeroes
    // the whole buffer, so the buffer is written once on the fast path.
    const std::int32_t bytesPerSector = volume.Geometry.BytesPerSector;
    const bool accepted = volume.Geometry.TotalSectors >= 0 &&
                          sector <= static_cast<std::uint64_t>(volume.Geometry.TotalSectors) && bytesPerSector > 0 &&
                          buffer.size() % static_cast<std::size_t>(bytesPerSector) == 0 && volume.Device;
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
    geometry.MFTMirrorCluster = 0;
    volume.UsedBackupBootSector = false;

    const auto sector = ReadFirstSector(volume);
    if (!sector) return false;
    if (const auto decoded = DecodeBootSector(*sector)) {
        geometry = *decoded;
        return true;
    }
    if (const auto backup = volume.Device ? ReadBackupBootSector(volume) : std::nullopt) {
        geometry = *backup;
        volume.UsedBackupBootSector = true;
        return true;
    }
    volume.Problem = VolumeProblem::BootSectorDamaged;
    return false;
}

} // namespace velmora
