/*
 * Stands in for both interfaces a scan needs, so one object can be passed for either. Answers come
 * from public fields the test sets beforehand, and calls are recorded in others.
 */
#pragma once

#include "scan/ScanHost.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace velmora::test {

// A scan host that records what the scan asked of it.
class ScanTestHost : public ScanProgressHost, public ScanEnvironment {
public:
    // Starts with a 0, so the scan's first reported percentage is at index 1.
    std::vector<int> gauge{0};
    std::vector<std::int32_t> flushedBlocks;
    std::set<std::u16string> existingFolders;
    std::uint64_t availableMemory = 8ull << 30;
    std::function<void()> onPump;
    std::size_t pumps = 0;
    MemoryFolderTree tree;

    void PumpEvents() override
    {
        ++pumps;
        if (onPump) onPump();
    }
    void SetGauge(int percent) override { gauge.push_back(percent); }
    FolderTree& Tree() override { return tree; }
    bool FolderExists(const std::u16string& folder) override { return existingFolders.count(folder) != 0; }
    std::uint64_t AvailablePhysicalMemory() override { return availableMemory; }
    // Only the block count is recorded; the callback is not run.
    void FlushMemory(std::int32_t blocks, const std::function<void()>&) override { flushedBlocks.push_back(blocks); }
};

} // namespace velmora::test
