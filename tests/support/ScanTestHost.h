#pragma once

#include "scan/ScanHost.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace velmora::test {

// A scan host that records what the scan asked of it, in order.
class ScanTestHost : public ScanHost {
public:
    std::vector<std::string> calls;
    std::vector<int> gauge{0};
    std::vector<std::int32_t> flushedBlocks;
    std::set<std::u16string> existingFolders;
    std::uint64_t availableMemory = 8ull << 30;
    std::function<void()> onPump;
    std::size_t pumps = 0;
    MemoryFolderTree tree;
    std::int32_t shownDeleted = -1, shownLost = -1;

    void PumpEvents() override
    {
        ++pumps;
        if (onPump) onPump();
    }
    void SetGauge(int percent) override { gauge.push_back(percent); }
    void EnterScanningState() override { calls.push_back("EnterScanningState"); }
    void ClearResultViews() override
    {
        calls.push_back("ClearResultViews");
        tree.Clear();
    }
    void ShowNewHint() override { calls.push_back("ShowNewHint"); }
    FolderTree& Tree() override { return tree; }
    bool FolderExists(const std::u16string& folder) override { return existingFolders.count(folder) != 0; }
    std::uint64_t AvailablePhysicalMemory() override { return availableMemory; }
    void FlushMemory(std::int32_t blocks) override
    {
        calls.push_back("FlushMemory");
        flushedBlocks.push_back(blocks);
    }
    void HideGauge() override { calls.push_back("HideGauge"); }
    void RefreshStatusBar() override { calls.push_back("RefreshStatusBar"); }
    void ShowScanCounts(std::int32_t deleted, std::int32_t lost) override
    {
        calls.push_back("ShowScanCounts");
        shownDeleted = deleted;
        shownLost = lost;
    }
    void LeaveScanningState() override { calls.push_back("LeaveScanningState"); }
};

} // namespace velmora::test
