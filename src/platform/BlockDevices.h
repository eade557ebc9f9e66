#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// A disk or partition under /sys/class/block that may hold a fixed volume.
struct BlockDevice {
    std::string Name;         // "sda1"
    std::uint64_t SizeBytes = 0;
    std::string DeviceNumber; // "8:1", from its `dev`; empty when sysfs gives none
};

// The block devices under `sysClassBlock` that are neither removable nor ram, zram or
// optical devices and have a size, in natural name order (sda2 before sda10).
std::vector<BlockDevice> FixedBlockDevices(const std::string& sysClassBlock);

// The size of the block device `name` as sysfs gives it under `sysClassBlock`; 0 when it
// gives none.
std::uint64_t BlockDeviceBytes(const std::string& sysClassBlock, const std::string& name);

} // namespace velmora
