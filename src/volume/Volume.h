#pragma once

#include "volume/VolumeDevice.h"
#include "volume/VolumeGeometry.h"

#include <memory>
#include <string>

namespace velmora {

// The volume that reads go to: its designator ("C:"), the device behind it and the
// geometry of its boot sector.
struct Volume {
    std::string DriveName;
    std::shared_ptr<const VolumeDevice> Device;
    VolumeGeometry Geometry;
};

} // namespace velmora
