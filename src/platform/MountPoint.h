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

// A mountinfo path field with its octal escapes (\040 for a blank) decoded.
std::string UnescapeMountField(const std::string& field);

} // namespace velmora
