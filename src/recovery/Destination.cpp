/*
 * Tells whether a restore folder lies on the volume being recovered, first by device number, then
 * by its place below the mount point. The first test needs a block device, so for an image file
 * only the mount point can tell.
 */
#include "recovery/Destination.h"

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace velmora {

namespace {

std::optional<std::string> RealPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
}

// Both paths must be resolved already. The character after the prefix must be a slash: with folder
// /mnt/usb, /mnt/usb/out is below it, but /mnt/usb2 has '2' at index 8 and is not.
bool Below(const std::string& path, const std::string& folder)
{
    if (folder == "/") return true;
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

} // namespace

std::optional<DestinationRefusal> DestinationProblem(const std::string& folder, const std::string& volumePath,
                                                     const std::optional<std::string>& mountPoint)
{
    const auto real = RealPath(folder);
    if (!real) return DestinationRefusal{RefusedBecause::Missing, folder, {}};
    struct stat folderInfo {}, volumeInfo {};
    // st_dev is the device holding the folder, st_rdev the number the node itself stands for.
    if (::stat(real->c_str(), &folderInfo) == 0 && ::stat(volumePath.c_str(), &volumeInfo) == 0 &&
        S_ISBLK(volumeInfo.st_mode) && folderInfo.st_dev == volumeInfo.st_rdev)
        return DestinationRefusal{RefusedBecause::OnScannedDevice, *real, {}};
    if (mountPoint) {
        const auto mounted = RealPath(*mountPoint);
        if (mounted && Below(*real, *mounted))
            return DestinationRefusal{RefusedBecause::BelowMountPoint, *real, *mounted};
    }
    return std::nullopt;
}

} // namespace velmora
