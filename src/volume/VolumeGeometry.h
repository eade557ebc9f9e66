#pragma once

#include <cstdint>

namespace velmora {

// Unit-level values read from the NTFS boot sector of the volume of the last scan.
// Signed 32-bit by design: the model addresses at most 2^31 sectors and clusters.
struct VolumeGeometry {
    std::int32_t BytesPerSector = 0;
    std::int32_t SectorsPerCluster = 0;
    std::int32_t TotalSectors = 0;
    std::int32_t MFTCluster = 0;
};

} // namespace velmora
