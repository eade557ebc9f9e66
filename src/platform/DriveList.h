#pragma once

#include "platform/DriveEntryText.h"
#include "platform/VolumeProbe.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// One volume the user can pick for a scan.
struct DriveEntry {
    std::string Designator; // "C:"
    std::string DevicePath; // "/dev/sdb1" or an image path as given
    std::string Label;      // the volume label; empty when it has none
    std::uint64_t SizeBytes = 0;
    std::string Text;       // DriveEntryText: "C:\ (NTFS)  /dev/sdb1  Windows  237 GB"
    bool operator==(const DriveEntry&) const = default;
};

// The NTFS volumes under `sysClassBlock` (disks and partitions) that are neither
// removable nor ram, zram or optical devices and have a size, named `devRoot`/<name>,
// given C:, D:, ... in natural name order; then every path of `volumePaths`. Nothing past
// Z:. A device the probe may not open is judged by its record under `udevData`.
std::vector<DriveEntry> ListDrives(const std::string& sysClassBlock, const std::string& devRoot,
                                   const std::string& udevData, const ProbeFunction& probe,
                                   const std::vector<std::string>& volumePaths);

// The same over /sys/class/block, /dev, /run/udev/data and libblkid.
std::vector<DriveEntry> ListDrives(const std::vector<std::string>& volumePaths);

} // namespace velmora
