#pragma once

#include "volume/ReadOutcome.h"
#include "volume/Volume.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

// Cluster * SectorsPerCluster in 64 bits; no bounds check.
std::int64_t ClusterToSector(const VolumeGeometry& geometry, std::int64_t cluster);

// Byte offset of a sector: Sector * BytesPerSector, in 64 bits.
std::uint64_t SectorByteOffset(std::uint64_t sector, std::int32_t bytesPerSector);

// Reads buffer.size() bytes starting at the first byte of `sector`. Whatever happens the
// buffer holds zeros wherever nothing was read. Sectors beyond TotalSectors are refused
// without touching the device (at the byte offset of `sector`); so is a byte count that
// is not a whole number of sectors. A read the device fails or ends inside says so, at
// the first byte it did not read: the bytes before it were read.
SectorRead ReadSectors(const Volume& volume, std::uint64_t sector, std::span<std::byte> buffer);

} // namespace velmora
