#pragma once

#include "scan/ScanHost.h"

#include <chrono>
#include <cstdio>

namespace velmora::cli {

// The scan's host on a terminal: no window, an in-memory tree, and a progress line on
// stderr when stderr is a terminal.
class CliScanHost final : public ScanHost {
public:
    explicit CliScanHost(bool showProgress) : showProgress_(showProgress) {}

    void PumpEvents() override {}
    void SetGauge(int percent) override;
    void EnterScanningState() override {}
    void ClearResultViews() override { tree_.Clear(); }
    void ShowNewHint() override {}
    FolderTree& Tree() override { return tree_; }
    // The command line shows no folder pictures, so nothing is probed.
    bool FolderExists(const std::u16string&) override { return true; }
    std::string FormatDateTime(const LocalDateTime& local) override;
    std::uint64_t AvailablePhysicalMemory() override;
    // A fresh process has nothing to give back but what the heap holds.
    void FlushMemory(std::int32_t blocks) override;
    void HideGauge() override;
    void RefreshStatusBar() override {}
    void ShowScanCounts(std::int32_t, std::int32_t) override {}
    void LeaveScanningState() override {}
    void ShowCompanionNotice() override {}

private:
    bool showProgress_;
    int phase_ = 0;
    MemoryFolderTree tree_;
};

} // namespace velmora::cli
