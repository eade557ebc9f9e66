/*
 * Runs one scan from start to finish: it locates the MFT, resets the results kept in ScanState,
 * loads the MFT and $Bitmap, scans the deleted records and gives the counts to the host.
 * ScanActive in that shared state doubles as the stop signal. A volume that fails its check
 * returns early, before the host enters its scanning state or the state is touched.
 */
#include "scan/FindCommand.h"

#include "scan/MFTLoader.h"
#include "scan/VolumeBitmapReader.h"

namespace velmora {

namespace {

void FinishScan(ScanState& state, ScanHost& host, const ScanCounts& counts)
{
    state.ScanActive = false;
    host.HideGauge();
    host.RefreshStatusBar();
    host.PumpEvents();
    host.ShowScanCounts(counts.DeletedCount, counts.LostFolderCount);
    host.LeaveScanningState();
    host.ShowNewHint();
}

} // namespace

FindResult RunFind(ScanState& state, ScanHost& host, Volume volume)
{
    FindResult result;
    MFTLayout located;
    result.Check = LocateMFT(volume, located, state.CurrentFile);
    result.Problem = volume.Problem;
    result.BootSectorFault = volume.BootSectorFault;
    if (result.Check != VolumeCheck::Passed) return result;
    // The move comes after Problem and BootSectorFault were copied to the result, as `volume` must
    // not be read after it.
    state.ScannedVolume = std::move(volume);
    state.MFT = std::move(located);

    host.EnterScanningState();
    Gauge gauge(host, 0);
    const std::string resultsFile = state.WorkFolder.empty() ? ResultsFileName : state.WorkFolder + "/" + ResultsFileName;
    state.Results = ResultStore::LoadFrom(resultsFile).Store;
    state.Fingerprints.Clear();
    state.Bitmap = {};
    state.BitmapProblem = {};
    state.Ownership = {};
    state.DeletedClaims = {};
    host.ClearResultViews();
    host.ShowNewHint();
    state.ScanActive = true;

    if (LoadMFT(state, host, gauge)) {
        LoadVolumeBitmap(state);
        result.Counts = ScanDeletedRecords(state, host, gauge);
        // Pages of a mapped image that went away while the scan read them were zeros to it.
        NoteLostMFTPages(state.MFT, state.ScannedVolume.Geometry);
        result.Counts.UnreadableCount = state.MFT.Unreadable.Count();
        state.Ownership.Seal();
        state.DeletedClaims.Seal();
        state.DeletedClaims.KeepOverlapping();
    }
    // Must be read before FinishScan, which lowers ScanActive itself; read later, every scan would
    // count as stopped.
    result.Stopped = !state.ScanActive;
    FinishScan(state, host, result.Counts);
    return result;
}

} // namespace velmora
