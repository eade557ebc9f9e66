#pragma once

#include "volume/ReadOutcome.h"
#include "volume/VolumeDevice.h"
#include "volume/VolumeGeometry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

// Why the checks before a scan failed, beyond which check it was.
enum class VolumeProblem {
    None,
    BootSectorDamaged,      // sector 0 holds no usable geometry, and neither does the backup
    NotNTFS,                // neither sector 0 nor the backup bears NTFS's name: no NTFS here
    ImageShorterThanVolume, // what was needed lies past the end of the device or image
    MFTRecordDamaged,       // record 0 is unusable, and so is its copy in $MFTMirr
};

// The volume that reads go to: its designator ("C:"), the device behind it and the
// geometry of its boot sector.
struct Volume {
    std::string DriveName;
    std::shared_ptr<const VolumeDevice> Device;
    VolumeGeometry Geometry;
    // The device's size when the source knows it, else 0: the backup boot sector lies in
    // its last sector, and an image shorter than its volume is told apart by it.
    std::uint64_t DeviceBytes = 0;

    // What the checks found: the copies they had to use instead, or why they failed.
    bool UsedBackupBootSector = false;
    BootSectorRead BootSectorFault; // what was wrong with sector 0, when something was
    bool UsedMFTMirror = false;
    VolumeProblem Problem = VolumeProblem::None;

    // True when the boot sector says the volume is larger than its known device.
    bool ShorterThanItsVolume() const
    {
        return DeviceBytes > 0 && Geometry.BytesPerSector > 0 &&
               static_cast<std::uint64_t>(Geometry.TotalSectors) >
                   DeviceBytes / static_cast<std::uint64_t>(Geometry.BytesPerSector);
    }
};

} // namespace velmora
