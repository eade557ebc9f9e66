#include "cli/CliScan.h"

#include "cli/DeepScanCommand.h"
#include "cli/ProgressLine.h"
#include "language/Messages.h"
#include "platform/ExecutableFolder.h"
#include "platform/MemoryStatus.h"
#include "recovery/HeadlessHost.h"

namespace velmora::cli {

namespace {

// An MFT this small on a volume this large, with nothing deleted to list, is what a quick
// format leaves: the old records may still lie after it.
constexpr std::int64_t FewRecords = 1024;
constexpr std::uint64_t FormattedVolumeBytes = std::uint64_t{32} << 20;

bool LooksFreshlyFormatted(const ScanState& state, const ScanResult& result)
{
    const VolumeGeometry& geometry = state.ScannedVolume.Geometry;
    const std::uint64_t volumeBytes =
        geometry.TotalSectors > 0 && geometry.BytesPerSector > 0
            ? static_cast<std::uint64_t>(geometry.TotalSectors) * static_cast<std::uint64_t>(geometry.BytesPerSector)
            : 0;
    return !result.Stopped && result.Counts.DeletedCount == 0 && volumeBytes > FormattedVolumeBytes &&
           state.MFT.RecordsIn(state.MFT.MFTWholeSize) < FewRecords;
}

} // namespace

std::optional<ScanResult> ScanOnVolume(ScanState& state, const CommandVolume& chosen, std::FILE* err)
{
    state.WorkFolder = WorkFolder();
    ScanResult result = CheckVolumeForScan(state, ScanVolume(chosen));
    if (result.Check != VolumeCheck::Passed) {
        std::fprintf(err, "%s\n", CheckFailureText(result.Check, result.Problem, chosen).c_str());
        // The deep scan needs neither a boot sector nor record 0.
        if (result.Check != VolumeCheck::DriveNotFound) std::fprintf(err, "%s\n", DeepScanSuggestion(chosen).c_str());
        return std::nullopt;
    }
    // The checks passed: what they had to read instead of damaged structures, or that
    // the image is shorter than its volume, is said before the scan starts.
    std::fputs(RepairNotesText(state.ScannedVolume).c_str(), err);
    ProgressLine line("Scanning", err);
    // The command line shows no folder pictures, so nothing is probed.
    HeadlessHost host;
    host.CountMemoryWith(AvailablePhysicalMemory);
    host.ShowGaugeWith([&](int percent) { line.Show(percent); });
    result = ScanCheckedVolume(state, host, host, std::move(result));
    line.Hide();
    for (const std::string& note : MFTLoadNotes(state.MFT)) std::fprintf(err, "Warning: %s\n", note.c_str());
    if (LooksFreshlyFormatted(state, result))
        std::fprintf(err,
                     "Note: the MFT holds only %lld records and nothing is listed: the volume may have been formatted "
                     "since its files were written, and their records may still lie on it. %s\n",
                     static_cast<long long>(state.MFT.RecordsIn(state.MFT.MFTWholeSize)), DeepScanSuggestion(chosen).c_str());
    return result;
}

} // namespace velmora::cli
