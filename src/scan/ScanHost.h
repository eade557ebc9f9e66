#pragma once

#include "scan/FileTime.h"
#include "scan/FolderTree.h"

#include <cstdint>
#include <string>

namespace velmora {

// What the Find command asks of the program that hosts it: the window, the command-line
// tool or a test. The calls come in the order the window shows them.
class ScanHost {
public:
    virtual ~ScanHost() = default;

    // Lets pending events run; a confirmed Stop lowers ScanActive from in here. Called at
    // every step of a long operation, so a host throttles the real work by time.
    virtual void PumpEvents() = 0;
    virtual void SetGauge(int percent) = 0;

    // Controls disabled, "Stop" caption, gauge at 0 % and shown.
    virtual void EnterScanningState() = 0;
    // The previous scan's tree, file list and file icons are cleared.
    virtual void ClearResultViews() = 0;
    virtual void ShowNewHint() = 0;

    virtual FolderTree& Tree() = 0;
    // Whether a folder such as C:\a\b\ still exists on the scanned volume.
    virtual bool FolderExists(const std::u16string& folderPath) = 0;
    // Date text, a blank and time text, in the host's format.
    virtual std::string FormatDateTime(const LocalDateTime& local) = 0;

    virtual std::uint64_t AvailablePhysicalMemory() = 0;
    virtual void FlushMemory(std::int32_t blocks) = 0;

    // The end of a scan, in this order: gauge at 0 % and hidden; the status bar laid out
    // anew; the counts shown; controls back to idle; the next hint; then either the
    // companion-product notice (fewer than two tree nodes) or the first node expanded.
    virtual void HideGauge() = 0;
    virtual void RefreshStatusBar() = 0;
    virtual void ShowScanCounts(std::int32_t deletedCount, std::int32_t lostFolderCount) = 0;
    virtual void LeaveScanningState() = 0;
    virtual void ShowCompanionNotice() = 0;
};

} // namespace velmora
