#pragma once

#include "scan/FoundFileSystem.h"
#include "scan/VolumeScan.h"

#include <memory>

namespace velmora {

// The volume and the MFT of a file system a search found: the volume is the searched
// device from VolumeStart on, in the found geometry (none when it is Unknown), named as
// state.ScannedVolume is named now; the MFT is read from the fragments found
// (HarvestedMFTDevice), up to the last record found. Record 0, when found, is kept.
struct PlacedFileSystem {
    Volume PlacedVolume;
    MFTLayout MFT;
};
PlacedFileSystem PlaceFoundFileSystem(const ScanState& state, std::shared_ptr<const VolumeDevice> searched,
                                      const FoundFileSystem& found);

// Scans the file system a search found as a volume's scan does (ScanPlacedMFT), without
// the boot-sector and record-0 checks: its files with names and folders, their verdicts
// and, when record 6 was found and its clusters read, $Bitmap. With an Unknown geometry
// the files are listed without data.
ScanResult ScanFoundFileSystem(ScanState& state, ScanProgressHost& progress, ScanEnvironment& environment,
                               std::shared_ptr<const VolumeDevice> searched, const FoundFileSystem& found);

} // namespace velmora
