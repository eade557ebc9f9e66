#pragma once

#include "language/Messages.h"
#include "platform/DriveList.h"
#include "volume/VolumeDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// A drive box entry of the window with what the scan reads for it.
struct WindowDrive {
    DriveEntry Entry;
    std::string SourcePath; // what the user named: the image or disk the volume lies in
    // The volume inside its source (a partition, a container's contents); null when the
    // path itself is read, as for the machine's own volumes.
    std::shared_ptr<const VolumeDevice> Device;
    // The whole source the volume lies in (the image, disk or container's contents) and its
    // bytes, for a deep scan of a source whose volume cannot be placed; null for the
    // machine's own volumes and for a source that cannot be opened.
    std::shared_ptr<const VolumeDevice> WholeSource;
    std::uint64_t WholeSourceBytes = 0;
    // Why this source or volume cannot be scanned, to show with the entry, in the language
    // chosen when it is shown; null when it can be.
    std::function<std::string(const TextLookup&)> Reason;
};

// The machine's own NTFS volumes as entries of the window.
std::vector<WindowDrive> FixedDrives();

// One entry for each NTFS volume in each source (a device, an image, a container),
// designated after the `taken` ones: "E:\ (NTFS)  /images/disk.E01 #2  Windows  237 GB".
// A source that cannot be opened, or holds no NTFS volume, gets one entry saying why.
std::vector<WindowDrive> SourceDrives(const std::vector<std::string>& sourcePaths, std::size_t taken,
                                      const TextLookup& lookup);

// The drive box after disks came or went: `fixed`, the machine's volumes as they are now,
// then the entries of `drives` past its first `fixedCount` (the sources the user added),
// designated anew after the fixed ones. Sources that no longer find a letter up to Z: drop off.
std::vector<WindowDrive> WithFixedDrives(std::vector<WindowDrive> fixed, const std::vector<WindowDrive>& drives,
                                         std::size_t fixedCount);

} // namespace velmora
