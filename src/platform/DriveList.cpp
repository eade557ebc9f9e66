#include "platform/DriveList.h"

#include "platform/BlkidProbe.h"
#include "platform/BlockDevices.h"
#include "platform/DriveEntryText.h"
#include "platform/UdevProbe.h"

#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace velmora {

namespace {

// What the probe says, or udev's record when the device may not be read by this user.
VolumeProbe ProbeOrAskUdev(const ProbeFunction& probe, const std::string& devicePath, const std::string& udevData,
                           const std::string& deviceNumber)
{
    VolumeProbe found = probe(devicePath);
    if (found.Status == ProbeStatus::Denied && !deviceNumber.empty()) return ProbeWithUdev(udevData, deviceNumber);
    return found;
}

DriveEntry MakeEntry(std::size_t index, const std::string& devicePath, const std::string& label,
                     std::uint64_t sizeBytes)
{
    DriveEntry entry;
    entry.Designator = DriveDesignator(index);
    entry.DevicePath = devicePath;
    entry.Label = label;
    entry.SizeBytes = sizeBytes;
    entry.Text = DriveEntryText(entry.Designator, devicePath, label, sizeBytes);
    return entry;
}

// An image file's length, or a block device's size from sysfs (it reads 0 through stat).
std::uint64_t VolumePathSize(const std::string& path, const struct stat& info, const std::string& sysClassBlock)
{
    if (S_ISREG(info.st_mode)) return static_cast<std::uint64_t>(info.st_size);
    if (!S_ISBLK(info.st_mode)) return 0;
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (error) return 0;
    return BlockDeviceBytes(sysClassBlock, resolved.filename().string());
}

} // namespace

std::vector<DriveEntry> ListDrives(const std::string& sysClassBlock, const std::string& devRoot,
                                   const std::string& udevData, const ProbeFunction& probe,
                                   const std::vector<std::string>& volumePaths)
{
    std::vector<DriveEntry> drives;
    for (const BlockDevice& device : FixedBlockDevices(sysClassBlock)) {
        if (drives.size() == MaxDesignators) return drives;
        const std::string devicePath = devRoot + "/" + device.Name;
        const VolumeProbe volume = ProbeOrAskUdev(probe, devicePath, udevData, device.DeviceNumber);
        if (volume.Status == ProbeStatus::Probed && volume.Type == "ntfs")
            drives.push_back(MakeEntry(drives.size(), devicePath, volume.Label, device.SizeBytes));
    }
    // A volume path is listed whatever it holds, even when it is missing: the user named it,
    // and the scan's own checks tell what is wrong with it better than leaving it out would.
    for (const std::string& path : volumePaths) {
        if (drives.size() == MaxDesignators) return drives;
        struct stat info {};
        const bool exists = ::stat(path.c_str(), &info) == 0;
        std::string deviceNumber;
        if (exists && S_ISBLK(info.st_mode))
            deviceNumber = std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
        const VolumeProbe volume = exists ? ProbeOrAskUdev(probe, path, udevData, deviceNumber) : VolumeProbe{};
        drives.push_back(MakeEntry(drives.size(), path, volume.Label, exists ? VolumePathSize(path, info, sysClassBlock) : 0));
    }
    return drives;
}

std::vector<DriveEntry> ListDrives(const std::vector<std::string>& volumePaths)
{
    return ListDrives("/sys/class/block", "/dev", "/run/udev/data", ProbeWithBlkid, volumePaths);
}

} // namespace velmora
