#pragma once

#include <optional>
#include <string>

namespace velmora {

// Where a volume is mounted, when it is: a block device by its source path or its device
// number, an image file through the loop device that it backs. Nothing when it is not
// mounted. `mountinfo` and `sysBlock` are /proc/self/mountinfo's text and /sys/block,
// injectable for tests.
std::optional<std::string> MountPointOf(const std::string& volumePath, const std::string& mountinfo,
                                        const std::string& sysBlock = "/sys/block");
std::optional<std::string> MountPointOf(const std::string& volumePath);

// Where a volume is mounted and whether writes can reach it there.
struct VolumeMount {
    std::string MountPoint;
    bool ReadWrite = false;
};
std::optional<VolumeMount> MountOf(const std::string& volumePath, const std::string& mountinfo,
                                   const std::string& sysBlock = "/sys/block");
std::optional<VolumeMount> MountOf(const std::string& volumePath);

// The device node of partition `number` of block device `diskPath` (/dev/sdb and 2 give
// /dev/sdb2, /dev/nvme0n1 and 1 give /dev/nvme0n1p1), found under `sysClassBlock`.
std::optional<std::string> PartitionDevicePath(const std::string& diskPath, int number,
                                               const std::string& sysClassBlock = "/sys/class/block");

// A mountinfo path field with its octal escapes (\040 for a blank) decoded.
std::string UnescapeMountField(const std::string& field);

} // namespace velmora
