#pragma once

#include "scan/FileTime.h"
#include "scan/FolderTree.h"

#include <cstdint>
#include <string>

namespace velmora {

// What the Find command asks of the program that hosts it: the window, the command-line
// tool or a test. A host answers the questions below; what only a window shows has a
// default that does nothing. The calls come in the order the window shows them.
class ScanHost {
public:
    virtual ~ScanHost() = default;

    virtual FolderTree& Tree() = 0;
    // Whether a folder such as C:\a\b\ still exists on the scanned volume.
    virtual bool FolderExists(const std::u16string& folderPath) = 0;
    virtual std::uint64_t AvailablePhysicalMemory() = 0;

    // Lets pending events run; a confirmed Stop lowers ScanActive from in here. Called at
    // every step of a long operation, so a host throttles the real work by time.
    virtual void PumpEvents() {}
    virtual void SetGauge(int /*percent*/) {}
    // Date text, a blank and time text, in the host's format; ISO 8601 unless the host
    // has its own.
    virtual std::string FormatDateTime(const LocalDateTime& local) { return IsoDateTimeText(local); }
    virtual void FlushMemory(std::int32_t /*blocks*/) {}

    // Controls disabled, "Stop" caption, gauge at 0 % and shown.
    virtual void EnterScanningState() {}
    // The previous scan's tree, file list and file icons are cleared.
    virtual void ClearResultViews() {}
    virtual void ShowNewHint() {}

    // The end of a scan, in this order: gauge at 0 % and hidden; the status bar laid out
    // anew; the counts shown; controls back to idle; the next hint. What follows (a
    // notice, the first node expanded) is the window's own choice.
    virtual void HideGauge() {}
    virtual void RefreshStatusBar() {}
    virtual void ShowScanCounts(std::int32_t /*deletedCount*/, std::int32_t /*lostFolderCount*/) {}
    virtual void LeaveScanningState() {}
};

} // namespace velmora
