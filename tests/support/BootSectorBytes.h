#pragma once

// An NTFS boot sector for volumes built in tests: the name, the geometry and the
// record sizes the boot-sector checks ask for, each field patchable by the test.

#include "RecordBuilder.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace velmora::test {

struct BootSectorFields {
    std::uint64_t bytesPerSector = 512;
    std::uint64_t sectorsPerCluster = 8; // the byte as stored: above 0x80 a negative power of two
    std::uint64_t totalSectors = 32767;
    std::uint64_t mftCluster = 4;
    std::uint64_t mirrorCluster = 2;
    std::uint64_t fileRecord = 0xF6; // as stored: a cluster count, or 2^-v bytes (0xF6: 1 KiB)
    std::uint64_t indexRecord = 1;
    const char* oem = "NTFS    ";
};

// The stored byte for records of `bytes` (a power of two) with clusters of `clusterBytes`.
inline std::uint8_t EncodedRecordSize(std::size_t bytes, std::size_t clusterBytes)
{
    if (bytes >= clusterBytes) return static_cast<std::uint8_t>(bytes / clusterBytes);
    int shift = 0;
    while ((std::size_t{1} << shift) < bytes) ++shift;
    return static_cast<std::uint8_t>(256 - shift);
}

// Writes the boot sector over the first 512 bytes of `image` (which must hold them).
inline void PutBootSector(std::vector<std::byte>& image, const BootSectorFields& fields)
{
    image[0] = std::byte{0xEB};
    image[1] = std::byte{0x52};
    image[2] = std::byte{0x90};
    std::memcpy(image.data() + 3, fields.oem, 8);
    PutLE(image, 0x0B, fields.bytesPerSector, 2);
    PutLE(image, 0x0D, fields.sectorsPerCluster, 1);
    PutLE(image, 0x28, fields.totalSectors, 8);
    PutLE(image, 0x30, fields.mftCluster, 8);
    PutLE(image, 0x38, fields.mirrorCluster, 8);
    PutLE(image, 0x40, fields.fileRecord, 1);
    PutLE(image, 0x44, fields.indexRecord, 1);
    image[510] = std::byte{0x55};
    image[511] = std::byte{0xAA};
}

} // namespace velmora::test
