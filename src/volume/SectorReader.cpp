#include "volume/SectorReader.h"

#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"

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

// An 8-byte count or cluster number; values of 2^63 and more are damage, not a size.
std::optional<std::int64_t> GeometryField(const LittleEndianReader& boot, std::size_t offset)
{
    const auto value = boot.U64(offset);
    if (!value || *value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

// The geometry of one boot sector into `geometry`, or why it is unusable. BytesPerSector
// is what the sector says, whatever size it was read with.
BootSectorRead DecodeBootSector(std::span<const std::byte> sector, VolumeGeometry& geometry)
{
    const auto unusable = [](BootSectorProblem problem, std::size_t field) { return BootSectorRead{problem, field}; };
    const LittleEndianReader boot(sector);
    const auto bytesPerSector = boot.U16(BootSectorField::BytesPerSector);
    if (!bytesPerSector || *bytesPerSector < MinBytesPerSector)
        return unusable(BootSectorProblem::SectorTooSmall, BootSectorField::BytesPerSector);
    geometry.BytesPerSector = *bytesPerSector;

    // Zero sectors per cluster would map every cluster to sector 0.
    geometry.SectorsPerCluster = DecodeSectorsPerCluster(boot.U8(BootSectorField::SectorsPerCluster).value_or(0));
    if (geometry.SectorsPerCluster == 0)
        return unusable(BootSectorProblem::NoSectorsPerCluster, BootSectorField::SectorsPerCluster);
    if (std::int64_t{geometry.SectorsPerCluster} * geometry.BytesPerSector > MaxClusterBytes)
        return unusable(BootSectorProblem::ClusterTooLarge, BootSectorField::SectorsPerCluster);

    const auto totalSectors = GeometryField(boot, BootSectorField::TotalSectors);
    // Every byte offset inside the volume must fit 63 bits.
    if (!totalSectors || *totalSectors > std::numeric_limits<std::int64_t>::max() / geometry.BytesPerSector)
        return unusable(BootSectorProblem::VolumeTooLarge, BootSectorField::TotalSectors);
    const auto mftCluster = GeometryField(boot, BootSectorField::MFTCluster);
    if (!mftCluster) return unusable(BootSectorProblem::MFTClusterTooLarge, BootSectorField::MFTCluster);
    if (*mftCluster == 0) return unusable(BootSectorProblem::NoMFTCluster, BootSectorField::MFTCluster);
    geometry.TotalSectors = *totalSectors;
    geometry.MFTCluster = *mftCluster;
    geometry.MFTMirrorCluster = GeometryField(boot, BootSectorField::MFTMirrorCluster).value_or(0);
    return {};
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
        VolumeGeometry geometry;
        if (DecodeBootSector(sector, geometry) && geometry.BytesPerSector == size) return geometry;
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

SectorRead ReadSectors(const Volume& volume, std::uint64_t sector, std::span<std::byte> buffer)
{
    // The device zeroes what it did not read; a read refused before reaching the device
    // zeroes the whole buffer, so the buffer is written once on the fast path.
    const std::int32_t bytesPerSector = volume.Geometry.BytesPerSector;
    SectorRead outcome;
    if (bytesPerSector <= 0) {
        outcome.Problem = SectorReadProblem::NoGeometry;
    } else {
        outcome.At = SectorByteOffset(sector, bytesPerSector);
        if (!volume.Device)
            outcome.Problem = SectorReadProblem::NoDevice;
        else if (volume.Geometry.TotalSectors < 0 || sector > static_cast<std::uint64_t>(volume.Geometry.TotalSectors))
            outcome.Problem = SectorReadProblem::BeyondVolume;
        else if (buffer.size() % static_cast<std::size_t>(bytesPerSector) != 0)
            outcome.Problem = SectorReadProblem::NotWholeSectors;
        else if (!buffer.empty()) {
            const DeviceRead read = volume.Device->ReadAt(outcome.At, buffer);
            if (!read) {
                outcome.Problem = read.Stop == DeviceReadStop::EndOfDevice ? SectorReadProblem::PastDeviceEnd
                                                                          : SectorReadProblem::DeviceFailed;
                outcome.At += read.Bytes;
            }
            return outcome;
        }
    }
    if (!outcome) std::fill(buffer.begin(), buffer.end(), std::byte{0});
    return outcome;
}

BootSectorRead ReadBootSector(Volume& volume)
{
    VolumeGeometry& geometry = volume.Geometry;
    geometry.SectorsPerCluster = 0;
    geometry.TotalSectors = 0;
    geometry.MFTCluster = 0;
    geometry.MFTMirrorCluster = 0;
    volume.UsedBackupBootSector = false;

    const auto sector = ReadFirstSector(volume);
    if (!sector) return {BootSectorProblem::Unreadable, 0};
    VolumeGeometry decoded;
    const BootSectorRead primary = DecodeBootSector(*sector, decoded);
    if (primary) {
        geometry = decoded;
        return primary;
    }
    if (const auto backup = volume.Device ? ReadBackupBootSector(volume) : std::nullopt) {
        geometry = *backup;
        volume.UsedBackupBootSector = true;
        return {};
    }
    volume.Problem = VolumeProblem::BootSectorDamaged;
    return primary;
}

} // namespace velmora
