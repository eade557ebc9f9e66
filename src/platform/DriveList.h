#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

// One volume the user can pick for a scan.
struct DriveEntry {
    std::string Designator; // "C:"
    std::string DevicePath; // "/dev/sdb1" or an image path as given
    std::string Label;      // the volume label; empty when it has none
    std::uint64_t SizeBytes = 0;
    std::string Text;       // "C:\ (NTFS)  /dev/sdb1  Windows  237 GB"
    bool operator==(const DriveEntry&) const = default;
};

// How probing a device ended. Denied (no read permission) is told apart because the
// udev database can still say what the device carries.
enum class ProbeStatus { Probed, Denied, Failed };

// What a probe found. Type is libblkid's TYPE ("ntfs", "ext4", ...), empty when no file
// system was recognised.
struct VolumeProbe {
    ProbeStatus Status = ProbeStatus::Probed;
    std::string Type;
    std::string Label;
    // When libblkid found several file systems and would not choose (Status Failed,
    // Type empty): each of them ("ntfs", "ext2").
    std::vector<std::string> AmbivalentTypes;
};

using ProbeFunction = std::function<VolumeProbe(const std::string& devicePath)>;

// The NTFS volumes under `sysClassBlock` (disks and partitions) that are neither
// removable nor ram, zram or optical devices and have a size, named `devRoot`/<name>,
// given C:, D:, ... in natural name order; then every path of `volumePaths`. Nothing past
// Z:. A device the probe may not open is judged by its record under `udevData`.
std::vector<DriveEntry> ListDrives(const std::string& sysClassBlock, const std::string& devRoot,
                                   const std::string& udevData, const ProbeFunction& probe,
                                   const std::vector<std::string>& volumePaths);

// The same over /sys/class/block, /dev, /run/udev/data and libblkid.
std::vector<DriveEntry> ListDrives(const std::vector<std::string>& volumePaths);

// Type and label of the file system on a device or image, read by libblkid's low-level
// probe from a read-only descriptor (no blkid cache is read or written).
VolumeProbe ProbeWithBlkid(const std::string& devicePath);
// The superblock probe of an open descriptor (file systems only, not partition tables).
VolumeProbe ProbeDescriptorWithBlkid(int fd);

// The type and label that udev recorded for block device `major:minor` under `udevData`
// (lines "E:ID_FS_TYPE=ntfs", "E:ID_FS_LABEL_ENC=My\x20Disk"). Failed when it has none.
VolumeProbe ProbeWithUdev(const std::string& udevData, const std::string& deviceNumber);

// "C:\ (NTFS)  /dev/sdb1  Windows  237 GB"; the label and its blanks are left out when empty.
std::string DriveEntryText(const std::string& designator, const std::string& devicePath,
                           const std::string& label, std::uint64_t sizeBytes);

// A size in decimal units as a file manager shows it: "999 bytes", "1.5 kB", "237 GB".
std::string HumanSize(std::uint64_t bytes);

} // namespace velmora
