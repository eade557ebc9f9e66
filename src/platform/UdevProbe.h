#pragma once

#include "platform/VolumeProbe.h"

#include <string>

namespace velmora {

// The type and label that udev recorded for block device `major:minor` under `udevData`
// (lines "E:ID_FS_TYPE=ntfs", "E:ID_FS_LABEL_ENC=My\x20Disk"). Failed when it has none.
VolumeProbe ProbeWithUdev(const std::string& udevData, const std::string& deviceNumber);

} // namespace velmora
