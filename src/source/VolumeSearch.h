#pragma once

#include "volume/VolumeDevice.h"
#include "volume/VolumeGeometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velmora {

// How a volume no partition table lists was found on its device.
enum class VolumeFind : std::uint8_t {
    BootSectorAndBackup, // its boot sector, and the backup in its last sector agreeing with it
    BootSectorOnly,      // its boot sector; no agreeing backup where its last sector lies
    BackupOnly,          // only the backup in its last sector: its first sector is gone
};

// One NTFS volume found by its boot sectors.
struct FoundVolume {
    std::uint64_t StartByte = 0; // on the searched device
    std::uint64_t SizeBytes = 0; // its sectors and the backup boot sector after them
    VolumeFind HowFound = VolumeFind::BootSectorAndBackup;
    VolumeGeometry Geometry;
    std::uint64_t SerialNumber = 0;
};

// A stretch of a device's bytes, [Begin, End).
struct ByteStretch {
    std::uint64_t Begin = 0;
    std::uint64_t End = 0;
};

enum class VolumeSearchEnd : std::uint8_t {
    Searched,    // every byte asked for was searched
    Stopped,     // the stop flag was raised
    Capped,      // MaxFinds boot sectors were found: a disk full of copies, or of fakes
    ReadFailed,  // the device could not read StoppedAt
    DeviceEnded, // the device ends at StoppedAt, before the size it was taken for
};

struct VolumeSearchResult {
    std::vector<FoundVolume> Volumes; // by start; overlapping ones are all kept
    VolumeSearchEnd End = VolumeSearchEnd::Searched;
    std::uint64_t StoppedAt = 0; // for every end but Searched: the first byte not searched
    std::uint64_t BytesSearched = 0;
    std::uint64_t BytesToSearch = 0;
};

// The most boot sectors one search keeps: far more volumes than any disk holds.
inline constexpr std::size_t MaxVolumeFinds = 4096;
// The search reads in blocks of this size: large enough to read at the device's speed.
inline constexpr std::size_t VolumeSearchBlockBytes = std::size_t{4} << 20;

struct VolumeSearchControl {
    std::function<void(std::uint64_t done, std::uint64_t total)> Progress; // after each block
    std::function<bool()> Stop; // asked before each block; true ends the search
    std::size_t MaxFinds = MaxVolumeFinds;
};

// Searches `stretches` of `device` (of `deviceBytes` bytes) for NTFS boot sectors and
// their backups at every 512-byte-aligned position, each checked by the boot sector's own
// decode. A boot sector and the backup that agrees with it (same geometry and serial
// number, in the volume's last sector) make one volume; the partner of a find may lie
// outside the stretches and is then read where it should be. Holes of a sparse device are
// skipped. A failed read ends the search there, the volumes found before it kept.
VolumeSearchResult SearchVolumes(const VolumeDevice& device, std::uint64_t deviceBytes,
                                 std::span<const ByteStretch> stretches, const VolumeSearchControl& control = {});

} // namespace velmora
