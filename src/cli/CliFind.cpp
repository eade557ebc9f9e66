#include "cli/CliFind.h"

#include "cli/ProgressLine.h"
#include "language/Messages.h"
#include "platform/ExecutableFolder.h"
#include "platform/MemoryStatus.h"

#include <malloc.h>

namespace velmora::cli {

namespace {

// The scan's host on a terminal: no window, an in-memory tree, and a progress line.
class CliScanHost final : public ScanProgressHost, public ScanEnvironment {
public:
    explicit CliScanHost(std::FILE* err) : progress_("Scanning", err) {}

    FolderTree& Tree() override { return tree_; }
    // The command line shows no folder pictures, so nothing is probed.
    bool FolderExists(const std::u16string&) override { return true; }
    std::uint64_t AvailablePhysicalMemory() override { return velmora::AvailablePhysicalMemory(); }
    void SetGauge(int percent) override { progress_.Show(percent); }
    // A fresh process has nothing to give back but what the heap holds.
    void FlushMemory(std::int32_t, const std::function<void()>&) override { ::malloc_trim(0); }
    void HideGauge() { progress_.Hide(); }

private:
    ProgressLine progress_;
    MemoryFolderTree tree_;
};

} // namespace

std::optional<FindResult> FindOnVolume(ScanState& state, const CommandVolume& chosen, std::FILE* err)
{
    state.WorkFolder = WorkFolder();
    CliScanHost host(err);
    FindResult result = CheckVolumeForScan(state, ScanVolume(chosen));
    if (result.Check != VolumeCheck::Passed) {
        std::fprintf(err, "%s\n", CheckFailureText(result.Check, result.Problem, chosen).c_str());
        return std::nullopt;
    }
    // The checks passed: what they had to read instead of damaged structures, or that
    // the image is shorter than its volume, is said before the scan starts.
    std::fputs(RepairNotesText(state.ScannedVolume).c_str(), err);
    result = ScanCheckedVolume(state, host, host, std::move(result));
    host.HideGauge();
    for (const std::string& note : MFTLoadNotes(state.MFT)) std::fprintf(err, "Warning: %s\n", note.c_str());
    return result;
}

} // namespace velmora::cli
