#pragma once

#include "volume/ReadOutcome.h"
#include "volume/Volume.h"

#include <cstdint>
#include <span>

namespace velmora {

// What NTFS allows in a boot sector; a value outside these is damage, and the backup
// boot sector is read instead.
// Disks have 512- to 4096-byte sectors, and NTFS formats no others.
inline constexpr std::int32_t MinBytesPerSector = 512;
inline constexpr std::int32_t MaxBytesPerSector = 4096;
// The largest cluster NTFS formats (2 MiB).
inline constexpr std::int64_t MaxClusterBytes = std::int64_t{2} << 20;
// File and index records are read in 512-byte update-sequence strides, so none is
// smaller; NTFS itself uses 1 KiB or 4 KiB file records and 4 KiB index records, and
// nothing it formats comes near 64 KiB.
inline constexpr std::int64_t MinRecordBytes = 512;
inline constexpr std::int64_t MaxRecordBytes = 64 * 1024;

// Sectors per cluster from the boot sector's byte at 0x0D: values up to 0x80 are the
// count, larger ones a negative power of two (0xF4 is 2^12 = 4096 sectors). Zero when
// the byte is 0.
std::int32_t DecodeSectorsPerCluster(std::uint8_t value);

// The bytes of a file or index record from the boot sector's signed byte at 0x40 or
// 0x44: a positive value counts clusters, a negative one -v is 2^v bytes (0xF6 is 1 KiB).
// Zero when the byte is 0 or the size would not fit 31 bits.
std::int64_t DecodeRecordBytes(std::uint8_t value, std::int64_t clusterBytes);

// Decodes a boot sector's geometry as the checks before a scan take it: fails with the
// first field that NTFS would not have written, `geometry` untouched then.
BootSectorRead DecodeBootSector(std::span<const std::byte> sector, VolumeGeometry& geometry);

// Reads sector 0 and decodes the geometry; when that is unusable (or sector 0 cannot be
// read) and the device's size is known, the backup boot sector NTFS keeps in the
// volume's last sector is read instead (UsedBackupBootSector says so). Either way
// BootSectorFault keeps what was wrong with sector 0. Fails when no usable geometry was
// found, with the outcome of sector 0: Problem is then NotNTFS when neither sector bears
// NTFS's name, else BootSectorDamaged.
BootSectorRead ReadBootSector(Volume& volume);

} // namespace velmora
