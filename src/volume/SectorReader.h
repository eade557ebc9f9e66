#pragma once

#include "volume/Volume.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

// Cluster * SectorsPerCluster in 64 bits; no bounds check.
std::int64_t ClusterToSector(const VolumeGeometry& geometry, std::int64_t cluster);

// Byte offset of a sector, split through the number of sectors per 4 GiB the way the
// volume device takes it (exactly Sector * BytesPerSector for power-of-two sizes).
std::uint64_t SectorByteOffset(std::uint32_t sector, std::int32_t bytesPerSector);

// Reads buffer.size() bytes starting at the first byte of `sector`. The buffer is zeroed
// first, so whatever happens it holds zeros wherever nothing was read. Sectors beyond
// TotalSectors are refused without touching the device; so is a byte count that is not
// a whole number of sectors.
bool ReadSectors(const Volume& volume, std::uint32_t sector, std::span<std::byte> buffer);

// Reads sector 0 and decodes the geometry. False when no read size from 512 to 4096
// bytes succeeds, or when the geometry is unusable.
bool ReadBootSector(Volume& volume);

} // namespace velmora
