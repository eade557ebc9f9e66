#pragma once

#include "scan/DeletedScan.h"
#include "scan/MFTLocator.h"
#include "scan/ScanHost.h"
#include "scan/ScanState.h"

namespace velmora {

struct ScanResult {
    VolumeCheck Check = VolumeCheck::Passed; // a failed check: the host shows its warning
    VolumeProblem Problem = VolumeProblem::None; // and, when known, why it failed
    BootSectorRead BootSectorFault;              // what was wrong with sector 0, if anything
    ScanCounts Counts;
    bool Stopped = false;
};

// The checks before a scan: `volume` is read as NTFS and its MFT located. Only a
// volume that passes every check replaces the volume and the MFT of the previous scan,
// so its results stay readable until then. The counts and Stopped are the scan's to fill.
ScanResult CheckVolumeForScan(ScanState& state, Volume volume);

// The scan of the volume that passed CheckVolumeForScan: the results file beside the
// program loaded, the MFT loaded and its deleted records listed. Returns `checked` with
// the counts and whether a Stop ended the scan. Runs on the caller's thread with
// state.ScanActive raised; a Stop arrives through the host's PumpEvents and lowers it.
// ScanActive is lowered at the end, whatever happened; what the host shows before and
// after is its own affair.
ScanResult ScanCheckedVolume(ScanState& state, ScanProgressHost& progress, ScanEnvironment& environment,
                             ScanResult checked);

// The scan of a volume whose MFT was placed by other means than its boot sector and record
// 0 (an extracted $MFT, the records a search of a disk found, with mft.RecordSource set):
// `volume` and `mft` replace those of the previous scan without the checks, and the scan
// runs as ScanCheckedVolume's. A volume without a geometry lists the files with no data.
ScanResult ScanPlacedMFT(ScanState& state, ScanProgressHost& progress, ScanEnvironment& environment, Volume volume,
                         MFTLayout mft);

// A scan where nothing is shown between the checks and the scan: the two above, the scan
// only when the checks passed.
ScanResult CheckAndScanVolume(ScanState& state, ScanProgressHost& progress, ScanEnvironment& environment, Volume volume);

// The name of the results file beside the executable that every scan starts from.
inline constexpr const char* ResultsFileName = "find.ini";

} // namespace velmora
