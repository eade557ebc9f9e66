#include "cli/CliScan.h"

#include "cli/ProgressLine.h"
#include "language/Messages.h"
#include "platform/ExecutableFolder.h"
#include "platform/MemoryStatus.h"
#include "recovery/HeadlessHost.h"

namespace velmora::cli {

std::optional<ScanResult> ScanOnVolume(ScanState& state, const CommandVolume& chosen, std::FILE* err)
{
    state.WorkFolder = WorkFolder();
    ScanResult result = CheckVolumeForScan(state, ScanVolume(chosen));
    if (result.Check != VolumeCheck::Passed) {
        std::fprintf(err, "%s\n", CheckFailureText(result.Check, result.Problem, chosen).c_str());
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
    return result;
}

} // namespace velmora::cli
