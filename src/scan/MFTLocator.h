#pragma once

#include "scan/MFTLayout.h"
#include "volume/DecodedRecord.h"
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
// in MFTBuffer, MFTRecordSize and MFTExtents; MFTLoadSize is left for the loader.
VolumeCheck LocateMFT(Volume& volume, MFTLayout& layout, DecodedRecord& currentFile);

} // namespace velmora
