#pragma once

#include "scan/MFTLayout.h"
#include "volume/Volume.h"

namespace velmora {

// How the checks before a scan ended; each failure has its own warning in the window.
enum class VolumeCheck {
    Passed,
    DriveNotFound,        // "Drive not found!"
    BootSectorUnreadable, // "Access to boot sector denied!"
    MFTUnreadable,        // "Access to MFT denied!"
};

// The largest file record accepted; NTFS itself uses 1 KiB or 4 KiB.
inline constexpr std::int32_t MaxMFTRecordSize = 64 * 1024;

// The checks that precede a scan: the volume exists, its boot sector gives a usable
// geometry, and MFT record 0 names the MFT's extents. On success `layout` holds record 0
// (raw, as read) in RecordZero, MFTRecordSize and MFTExtents; MFTLoadSize is left for the
// loader. A record 0 that is no file record, fails its fixups or names no extents is
// damaged, and its copy in $MFTMirr is read instead.
VolumeCheck LocateMFT(Volume& volume, MFTLayout& layout);

} // namespace velmora
