#pragma once

#include "volume/ReadOutcome.h"
#include "volume/Volume.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velmora {

// A stretch of a read's buffer that holds zeros because the device did not give it.
struct MissedBytes {
    std::size_t Offset = 0; // from the buffer's start
    std::size_t Length = 0;
    SectorReadProblem Why = SectorReadProblem::DeviceFailed;
    bool operator==(const MissedBytes&) const = default;
};

// This many unreadable sectors in a row end a retry: the disk is failing there or has
// stopped answering, and on a real one every further try may cost a timeout.
inline constexpr int MaxFailedSectorsInARow = 64;

// What one reader carries from one read to the next: the unreadable sectors met in a row.
// Once they reach MaxFailedSectorsInARow a failed read is no longer retried, until a read
// succeeds again.
struct ReadRetry {
    int FailedInARow = 0;
};

// Reads as ReadSectors does. Where the device fails, the rest of the buffer is read again
// one sector at a time from the sector of the first byte not read, so that only the
// sectors that fail stay zeros. The retry ends at the device's end (the rest lies past
// it), after MaxFailedSectorsInARow failures in a row, or when `goOn` returns false; what
// it did not reach is missed for the reason of the failure before it. Returns the missed
// stretches in order, neighbours of one reason merged; empty when every byte was read.
// The fast path is one read: nothing is retried unless it failed.
std::vector<MissedBytes> ReadSectorsAround(const Volume& volume, std::uint64_t sector, std::span<std::byte> buffer,
                                           ReadRetry& retry, const std::function<bool()>& goOn = {});

} // namespace velmora
