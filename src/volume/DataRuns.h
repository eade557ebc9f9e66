#pragma once

#include "volume/ReadOutcome.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// One run of a non-resident attribute in file order: Count clusters stored from LCN on,
// or a hole of Count clusters (sparse, or the unstored tail of a compression unit).
struct DataRun {
    static constexpr std::int64_t Hole = -1;
    std::int64_t LCN = Hole;
    std::int64_t Count = 0;
    bool IsHole() const { return LCN == Hole; }
    bool operator==(const DataRun&) const = default;
};

struct DecodedRuns {
    std::vector<DataRun> Runs;
    // What ended the list before its end marker, at the offset of the run's header byte:
    // a field wider than 8 bytes, a run reaching past the record, a length of 0 or an LCN
    // below 0. Runs holds what came before.
    RunListOutcome Ended;
    bool Complete() const { return static_cast<bool>(Ended); }
};

// Decodes the run list at `offset` inside `record` with 64-bit LCNs: a run without an
// offset field is a hole, and the list goes on after it.
DecodedRuns DecodeDataRuns(std::span<const std::byte> record, std::size_t offset);
// The same into `decoded`, whose runs' room is used again: the scan decodes the runs of
// every record.
void DecodeDataRuns(std::span<const std::byte> record, std::size_t offset, DecodedRuns& decoded);

} // namespace velmora
