#pragma once

#include "scan/DeletedScan.h"
#include "scan/MFTLocator.h"
#include "scan/ScanHost.h"
#include "scan/ScanState.h"

namespace velmora {

struct FindResult {
    VolumeCheck Check = VolumeCheck::Passed; // a failed check: the host shows its warning
    VolumeProblem Problem = VolumeProblem::None; // and, when known, why it failed
    BootSectorRead BootSectorFault;              // what was wrong with sector 0, if anything
    ScanCounts Counts;
    bool Stopped = false;
};

// The Find command: checks `volume`, loads its MFT and scans it. Only a volume that
// passes every check replaces the state of the previous scan, so its results stay
// readable until then. Runs on the caller's thread; a Stop arrives through the host's
// PumpEvents and lowers state.ScanActive.
FindResult RunFind(ScanState& state, ScanHost& host, Volume volume);

// The name of the results file beside the executable that every scan starts from.
inline constexpr const char* ResultsFileName = "find.ini";

} // namespace velmora
