#include "cli/CliFind.h"

#include "cli/ProgressLine.h"
#include "cli/VolumeCheckText.h"
#include "platform/ExecutableFolder.h"
#include "platform/FileVolumeDevice.h"
#include "platform/MemoryStatus.h"

#include <malloc.h>
#include <memory>

namespace velmora::cli {

namespace {

// The scan's host on a terminal: no window, an in-memory tree, and a progress line.
class CliScanHost final : public ScanHost {
public:
    explicit CliScanHost(std::FILE* err) : progress_("Scanning", err) {}

    FolderTree& Tree() override { return tree_; }
    // The command line shows no folder pictures, so nothing is probed.
    bool FolderExists(const std::u16string&) override { return true; }
    std::uint64_t AvailablePhysicalMemory() override { return velmora::AvailablePhysicalMemory(); }
    void SetGauge(int percent) override { progress_.Show(percent); }
    // A fresh process has nothing to give back but what the heap holds.
    void FlushMemory(std::int32_t) override { ::malloc_trim(0); }
    void HideGauge() override { progress_.Hide(); }

private:
    ProgressLine progress_;
    MemoryFolderTree tree_;
};

} // namespace

Volume CliVolume(const std::string& path)
{
    Volume volume;
    volume.DriveName = "C:";
    volume.Device = std::make_shared<FileVolumeDevice>(path);
    return volume;
}

std::optional<FindResult> FindOnVolume(ScanState& state, const std::string& path, std::FILE* err)
{
    state.WorkFolder = WorkFolder();
    CliScanHost host(err);
    FindResult result = RunFind(state, host, CliVolume(path));
    if (result.Check != VolumeCheck::Passed) {
        std::fprintf(err, "%s\n", std::string(VolumeCheckText(result.Check)).c_str());
        return std::nullopt;
    }
    return result;
}

} // namespace velmora::cli
