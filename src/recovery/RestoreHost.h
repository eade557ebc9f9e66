#pragma once

#include "scan/ProgressHost.h"

#include <cstdint>

namespace velmora {

// How far a restore has come: files handled and bytes written of the listed total (the
// sizes the scan listed; a damaged size may make the total a guess).
struct RestoreProgress {
    std::int64_t FilesDone = 0;
    std::int64_t FilesTotal = 0;
    std::int64_t BytesDone = 0;
    std::int64_t BytesTotal = 0;
};

// What a restore asks of the program that hosts it, beyond the pump and the gauge of
// every long operation: the window, the command-line tool or a test. A host without a
// window need not answer at all.
class RestoreHost : public virtual ProgressHost {
public:
    // After each file and each piece written; often, so a host shows it when it likes.
    virtual void ShowProgress(const RestoreProgress& /*progress*/) {}
    // The stream writer's count of the bytes it just wrote (holes included); the restore
    // engine turns these into ShowProgress.
    virtual void BytesWritten(std::int64_t /*bytes*/) {}
};

} // namespace velmora
