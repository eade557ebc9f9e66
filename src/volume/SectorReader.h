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

// The largest cluster NTFS formats (2 MiB); a boot sector claiming more is damaged.
inline constexpr std::int64_t MaxClusterBytes = std::int64_t{2} << 20;

// Sectors per cluster from the boot sector's byte at 0x0D: values up to 0x80 are the
// count, larger ones a negative power of two (0xF4 is 2^12 = 4096 sectors). Zero when
// the byte is 0.
std::int32_t DecodeSectorsPerCluster(std::uint8_t value);

// Reads sector 0 and decodes the geometry; when that is unusable and the device's size
// is known, the backup boot sector NTFS keeps in the volume's last sector is read instead
// (UsedBackupBootSector says so). Fails when no read size from 512 to 4096 bytes
// succeeds, or when no usable geometry was found (Problem is then BootSectorDamaged):
// the outcome names what makes sector 0 unusable, at the field's offset in it.
BootSectorRead ReadBootSector(Volume& volume);

} // namespace velmora
