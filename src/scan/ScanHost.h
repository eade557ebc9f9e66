#pragma once

#include "scan/FileTime.h"
#include "scan/FolderTree.h"
#include "scan/ProgressHost.h"

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

// The scan's progress: the pump and the gauge of every long operation, and the memory
// flush before the MFT is loaded.
class ScanProgressHost : public virtual ProgressHost {
public:
    // Gives memory back to the system before the MFT load: `blocks` of 1 MiB, in one go, or
    // in steps with `pump` between them where the flush takes long; a confirmed Stop is
    // seen after the flush.
    virtual void FlushMemory(std::int32_t /*blocks*/, const std::function<void()>& /*pump*/) {}
};

// What the scan asks of the world around it: where the folders it finds go, whether a
// folder still exists on the volume, how much memory there is, how a time reads.
class ScanEnvironment {
public:
    virtual ~ScanEnvironment() = default;

    virtual FolderTree& Tree() = 0;
    // Whether a folder such as C:\a\b\ still exists on the scanned volume.
    virtual bool FolderExists(const std::u16string& folderPath) = 0;
    virtual std::uint64_t AvailablePhysicalMemory() = 0;
    // Date text, a blank and time text, in the host's format; ISO 8601 unless the host
    // has its own.
    virtual std::string FormatDateTime(const LocalDateTime& local) { return IsoDateTimeText(local); }
};

} // namespace velmora
