/*
 * Runs a scan from the volume check to the sealed results, all of it in one ScanState.
 * CheckAndScanVolume locates the MFT first, while ScanPlacedMFT takes a layout the caller already
 * has; both end in ScanCheckedVolume, which expects the volume and MFT layout to be in the state
 * by then.
 */
#include "scan/VolumeScan.h"

#include "scan/MFTLoader.h"
#include "scan/ResultsFile.h"
#include "scan/VolumeBitmapReader.h"

namespace velmora {

ScanResult CheckVolumeForScan(ScanState& state, Volume volume)
{
    ScanResult result;
    MFTLayout located;
    result.Check = LocateMFT(volume, located);
    result.Problem = volume.Problem;
    result.BootSectorFault = volume.BootSectorFault;
    // A volume that fails the check leaves the state as it was, so the results of an earlier scan
    // stay usable.
    if (result.Check != VolumeCheck::Passed) return result;
    state.ScannedVolume = std::move(volume);
    state.MFT = std::move(located);
    state.SeenRecords = std::make_unique<SeenRecordCache>();
    return result;
}

ScanResult ScanCheckedVolume(ScanState& state, ScanProgressHost& progress, ScanEnvironment& environment,
                             ScanResult checked)
{
    ScanResult result = std::move(checked);
    // The host shows the gauge at 0 % as the scan starts.
    Progress steps(progress, state.ScanActive, 0);
    const std::string resultsFile = state.WorkFolder.empty() ? ResultsFileName : state.WorkFolder + "/" + ResultsFileName;
    // The load status is not kept: a missing or unreadable file gives an empty store and the scan
    // goes on.
    state.Results = LoadResultsFile(resultsFile).Store;
    state.Fingerprints.Clear();
    state.Existing.Clear();
    state.Layouts.Clear();
    state.Bitmap = {};
    state.BitmapProblem = {};
    state.Ownership = {};
    state.DeletedClaims = {};
    state.ScanActive = true;

    state.LiveFolderNames.clear();
    state.SeenRecords = std::make_unique<SeenRecordCache>();
    if (PrepareMFTLoad(state, progress, environment, steps)) {
        result.Counts = ScanDeletedRecords(state, environment, steps);
        // Record 6 comes from the loaded MFT, so this can only follow a successful PrepareMFTLoad.
        LoadVolumeBitmap(state);
        result.Counts.UnreadableCount = state.MFT.Unreadable.Count();
        state.Ownership.Seal();
        state.DeletedClaims.Seal();
        state.DeletedClaims.KeepOverlapping();
    }
    // A confirmed Stop has lowered the flag by now, so it must be read before the next line lowers
    // it in any case.
    result.Stopped = !state.ScanActive;
    state.ScanActive = false;
    return result;
}

ScanResult ScanPlacedMFT(ScanState& state, ScanProgressHost& progress, ScanEnvironment& environment, Volume volume,
                         MFTLayout mft)
{
    ScanResult checked;
    state.ScannedVolume = std::move(volume);
    state.MFT = std::move(mft);
    return ScanCheckedVolume(state, progress, environment, std::move(checked));
}

ScanResult CheckAndScanVolume(ScanState& state, ScanProgressHost& progress, ScanEnvironment& environment, Volume volume)
{
    ScanResult result = CheckVolumeForScan(state, std::move(volume));
    if (result.Check != VolumeCheck::Passed) return result;
    return ScanCheckedVolume(state, progress, environment, std::move(result));
}

} // namespace velmora
