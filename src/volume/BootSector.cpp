/*
 * Works out an NTFS volume's geometry from sector 0 or, failing that, from the device's last
 * sector. ReadBootSector drives it: ReadFirstSector probes read sizes through volume.Geometry,
 * DecodeBootSector checks the bytes, and ReadBackupBootSector repeats the decoding for each sector
 * size it tries. The order of checks in DecodeBootSector matters, since later ones use earlier
 * results: the sector size limits the sector count, and the cluster count limits where the MFT may
 * start.
 */
#include "volume/BootSector.h"

#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/SectorReader.h"

#include <limits>
#include <optional>
#include <vector>

namespace velmora {

namespace {

// A volume device answers only whole-sector reads; these are the sizes tried for sector 0.
constexpr int BootReadAttempts = 8;
constexpr std::uint8_t LargestPlainSectorsPerCluster = 0x80;
// Read as a signed byte, 0x80 is already negative, so plain counts end one lower here than for
// sectors per cluster.
constexpr std::uint8_t LargestRecordClusterCount = 0x7F;
// 2^30: beyond it a count would not fit 31 bits; no real volume comes near.
constexpr int LargestShift = 30;

// A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 12288 & 12287
// leaves 8192. Zero would pass that test alone, hence the check for a positive value.
constexpr bool IsPowerOfTwo(std::int64_t value) { return value > 0 && (value & (value - 1)) == 0; }

// An 8-byte count or cluster number; values of 2^63 and more are damage, not a size.
std::optional<std::int64_t> GeometryField(const LittleEndianReader& boot, std::size_t offset)
{
    const auto value = boot.U64(offset);
    if (!value || *value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

bool IsRecordSize(std::int64_t bytes) { return IsPowerOfTwo(bytes) && bytes >= MinRecordBytes && bytes <= MaxRecordBytes; }


// Sector 0 read with the first size from 512 to 4096 bytes that the device answers.
std::optional<std::vector<std::byte>> ReadFirstSector(Volume& volume)
{
    std::vector<std::byte> sector;
    for (int k = 1; k <= BootReadAttempts; ++k) {
        // Goes up in steps of 512, not by doubling: 512, 1024, 1536 and so on. The size stays in
        // the volume's geometry afterwards, at 4096 when no read succeeded, until a decoded boot
        // sector replaces it.
        volume.Geometry.BytesPerSector = MinBytesPerSector * k;
        sector.assign(static_cast<std::size_t>(volume.Geometry.BytesPerSector), std::byte{0});
        if (ReadSectors(volume, 0, sector)) return sector;
    }
    return std::nullopt;
}

// The backup boot sector: the last sector of the device, for each sector size it may
// have. `boreNTFSName` tells whether any of those sectors was an NTFS boot sector at all.
std::optional<VolumeGeometry> ReadBackupBootSector(const Volume& volume, bool& boreNTFSName)
{
    for (std::int32_t size = MinBytesPerSector; size <= MaxBytesPerSector; size *= 2) {
        // A device size of 0 ends the loop at once; larger sectors would not fit twice either, so
        // there is no point in going on.
        if (volume.DeviceBytes < 2 * static_cast<std::uint64_t>(size)) break;
        std::vector<std::byte> sector(static_cast<std::size_t>(size));
        // A device of 1048576 bytes gives sector 2047 for 512-byte sectors and 255 for 4096; a
        // partial sector at the end is rounded away.
        const std::uint64_t lastSector = volume.DeviceBytes / static_cast<std::uint64_t>(size) - 1;
        if (!volume.Device->ReadAt(lastSector * static_cast<std::uint64_t>(size), sector)) continue;
        boreNTFSName = boreNTFSName || HasNTFSOemId(sector);
        VolumeGeometry geometry;
        // The sector must state the size it was looked up with, or it would not be the last sector
        // by its own account.
        if (DecodeBootSector(sector, geometry) && geometry.BytesPerSector == size) return geometry;
    }
    return std::nullopt;
}

} // namespace

BootSectorRead DecodeBootSector(std::span<const std::byte> sector, VolumeGeometry& geometry)
{
    const auto unusable = [](BootSectorProblem problem, std::size_t field) { return BootSectorRead{problem, field}; };
    const LittleEndianReader boot(sector);
    if (!HasNTFSOemId(sector)) return unusable(BootSectorProblem::NotNTFS, BootSectorField::OemId);

    VolumeGeometry decoded;
    const std::int64_t bytesPerSector = boot.U16(BootSectorField::BytesPerSector).value_or(0);
    if (!IsPowerOfTwo(bytesPerSector) || bytesPerSector < MinBytesPerSector || bytesPerSector > MaxBytesPerSector)
        return unusable(BootSectorProblem::BadSectorSize, BootSectorField::BytesPerSector);
    decoded.BytesPerSector = static_cast<std::int32_t>(bytesPerSector);

    decoded.SectorsPerCluster = DecodeSectorsPerCluster(boot.U8(BootSectorField::SectorsPerCluster).value_or(0));
    if (!IsPowerOfTwo(decoded.SectorsPerCluster))
        return unusable(BootSectorProblem::BadSectorsPerCluster, BootSectorField::SectorsPerCluster);
    const auto clusterBytes = static_cast<std::int64_t>(decoded.ClusterBytes());
    if (clusterBytes > MaxClusterBytes) return unusable(BootSectorProblem::ClusterTooLarge, BootSectorField::SectorsPerCluster);

    const auto totalSectors = GeometryField(boot, BootSectorField::TotalSectors);
    // A missing value does not compare equal to 0, so a field of 2^63 or more passes this line and
    // is refused by the next check as too large. With 512-byte sectors the limit there is 2^54 - 1
    // sectors.
    if (totalSectors == 0) return unusable(BootSectorProblem::NoSectors, BootSectorField::TotalSectors);
    // Every byte offset inside the volume must fit 63 bits.
    if (!totalSectors || *totalSectors > std::numeric_limits<std::int64_t>::max() / bytesPerSector)
        return unusable(BootSectorProblem::VolumeTooLarge, BootSectorField::TotalSectors);
    decoded.TotalSectors = *totalSectors;
    const auto clusters = static_cast<std::int64_t>(decoded.ClusterCount());

    const auto mftCluster = GeometryField(boot, BootSectorField::MFTCluster);
    if (mftCluster == 0) return unusable(BootSectorProblem::NoMFTCluster, BootSectorField::MFTCluster);
    if (!mftCluster || *mftCluster >= clusters) return unusable(BootSectorProblem::MFTOutsideVolume, BootSectorField::MFTCluster);
    decoded.MFTCluster = *mftCluster;
    // Zero names no mirror: the checks go on without one rather than refuse the volume.
    const auto mirrorCluster = GeometryField(boot, BootSectorField::MFTMirrorCluster);
    if (!mirrorCluster || *mirrorCluster >= clusters)
        return unusable(BootSectorProblem::MFTMirrorOutsideVolume, BootSectorField::MFTMirrorCluster);
    decoded.MFTMirrorCluster = *mirrorCluster;

    const std::int64_t fileRecord = DecodeRecordBytes(boot.U8(BootSectorField::ClustersPerFileRecord).value_or(0), clusterBytes);
    // This also refuses plain counts with an uneven result: 3 clusters of 4096 bytes make 12288,
    // no power of two. What passes is at most 65536, so the cast below loses nothing.
    if (!IsRecordSize(fileRecord)) return unusable(BootSectorProblem::BadFileRecordSize, BootSectorField::ClustersPerFileRecord);
    decoded.FileRecordBytes = static_cast<std::int32_t>(fileRecord);
    const std::int64_t indexRecord = DecodeRecordBytes(boot.U8(BootSectorField::ClustersPerIndexRecord).value_or(0), clusterBytes);
    if (!IsRecordSize(indexRecord)) return unusable(BootSectorProblem::BadIndexRecordSize, BootSectorField::ClustersPerIndexRecord);

    // Handed over only now, so that a refused sector leaves the caller's values alone.
    geometry = decoded;
    return {};
}

std::int32_t DecodeSectorsPerCluster(std::uint8_t value)
{
    if (value <= LargestPlainSectorsPerCluster) return value;
    // Bytes 0x81 to 0xE1 would shift by 127 down to 31; they give 0, which DecodeBootSector
    // refuses.
    const int shift = 256 - value;
    return shift <= LargestShift ? std::int32_t{1} << shift : 0;
}

std::int64_t DecodeRecordBytes(std::uint8_t value, std::int64_t clusterBytes)
{
    if (value <= LargestRecordClusterCount) return value * clusterBytes;
    const int shift = 256 - value;
    return shift <= LargestShift ? std::int64_t{1} << shift : 0;
}

BootSectorRead ReadBootSector(Volume& volume)
{
    VolumeGeometry& geometry = volume.Geometry;
    // Clears what an earlier read may have left. BytesPerSector is not among these because
    // ReadFirstSector sets it before each attempt.
    geometry.SectorsPerCluster = 0;
    geometry.TotalSectors = 0;
    geometry.MFTCluster = 0;
    geometry.MFTMirrorCluster = 0;
    geometry.FileRecordBytes = 0;
    volume.UsedBackupBootSector = false;
    volume.BootSectorFault = {};

    BootSectorRead primary{BootSectorProblem::Unreadable, 0};
    if (const auto sector = ReadFirstSector(volume)) primary = DecodeBootSector(*sector, geometry);
    if (primary) return primary;
    volume.BootSectorFault = primary;

    // An unreadable sector 0 is as good a reason to read the backup as a damaged one.
    bool backupBoreNTFSName = false;
    if (const auto backup = volume.Device ? ReadBackupBootSector(volume, backupBoreNTFSName) : std::nullopt) {
        geometry = *backup;
        volume.UsedBackupBootSector = true;
        return {};
    }
    // NotNTFS needs a sector 0 that was read and lacks the name; an unreadable one counts as
    // damage whatever the backup held.
    volume.Problem = primary.Problem == BootSectorProblem::NotNTFS && !backupBoreNTFSName ? VolumeProblem::NotNTFS
                                                                                         : VolumeProblem::BootSectorDamaged;
    return primary;
}

} // namespace velmora
