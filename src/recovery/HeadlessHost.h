#pragma once

#include "recovery/RestoreHost.h"
#include "scan/LiveFolders.h"
#include "scan/ScanHost.h"
#include "scan/ScanState.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace velmora {

// The host of a scan and a restore where no window runs: the command-line tool, the fuzz
// targets and the damaged-volume tools. The folders go into a tree in memory; there are no
// events to pump and no memory a window held to give back. As made, it probes no folder
// (every one counts as existing), has no memory to spare (the smallest MFT load budget)
// and shows no gauge.
class HeadlessHost final : public ScanProgressHost, public ScanEnvironment, public RestoreHost {
public:
    // Whether a folder still exists is looked up in the in-use folders this state's scan
    // found, as the window does for a volume that is not mounted.
    void ProbeFoldersIn(const ScanState& state) { folders_.emplace(state.LiveFolderNames); }
    // What the MFT load may count on.
    void CountMemoryWith(std::function<std::uint64_t()> memory) { memory_ = std::move(memory); }
    // Where each new percentage of the gauge goes.
    void ShowGaugeWith(std::function<void(int percent)> gauge) { gauge_ = std::move(gauge); }

    FolderTree& Tree() override { return tree_; }
    bool FolderExists(const std::u16string& folderPath) override;
    std::uint64_t AvailablePhysicalMemory() override;
    void SetGauge(int percent) override;

private:
    std::optional<LiveFolders> folders_;
    std::function<std::uint64_t()> memory_;
    std::function<void(int)> gauge_;
    MemoryFolderTree tree_;
};

} // namespace velmora
