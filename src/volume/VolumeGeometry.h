#pragma once

#include <cstdint>

namespace velmora {

// Unit-level values read from the NTFS boot sector of the volume of the last scan.
// Counts and cluster numbers are 64-bit, as on disk: a volume of 2 TiB holds more than
// 2^32 sectors of 512 bytes.
struct VolumeGeometry {
    std::int32_t BytesPerSector = 0;
    // Already decoded: the boot sector keeps 2^(256 - value) for values above 0x80.
    std::int32_t SectorsPerCluster = 0;
    std::int64_t TotalSectors = 0;
    std::int64_t MFTCluster = 0;
    std::int64_t MFTMirrorCluster = 0; // 0: none named
    // The file record size the boot sector gives; the scan goes by record 0's update sequence.
    std::int32_t FileRecordBytes = 0;

    // The volume's clusters, whole ones only; 0 without a geometry.
    std::uint64_t ClusterCount() const
    {
        return SectorsPerCluster > 0 && TotalSectors > 0 ? static_cast<std::uint64_t>(TotalSectors / SectorsPerCluster) : 0;
    }
    std::uint64_t ClusterBytes() const
    {
        return BytesPerSector > 0 && SectorsPerCluster > 0
                   ? static_cast<std::uint64_t>(BytesPerSector) * static_cast<std::uint64_t>(SectorsPerCluster)
                   : 0;
    }
};

} // namespace velmora
