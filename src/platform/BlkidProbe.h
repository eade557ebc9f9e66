#pragma once

#include "platform/VolumeProbe.h"

#include <string>

namespace velmora {

// Type and label of the file system on a device or image, read by libblkid's low-level
// probe from a read-only descriptor (no blkid cache is read or written).
VolumeProbe ProbeWithBlkid(const std::string& devicePath);
// The superblock probe of an open descriptor (file systems only, not partition tables).
VolumeProbe ProbeDescriptorWithBlkid(int fd);

} // namespace velmora
