#pragma once

#include "scan/UnreadableRecords.h"
#include "volume/ByteBuffer.h"
#include "volume/DataRuns.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// The loaded Master File Table and where it came from. Record n lies at byte
// n * MFTRecordSize of MFTBuffer: a cut MFT loses its end, never a piece in between.
struct MFTLayout {
    ByteBuffer MFTBuffer;
    std::int32_t MFTRecordSize = 0;
    // 64-bit, so an MFT of 2 GiB or more is cut by the memory budget like any other.
    std::int64_t MFTLoadSize = 0;
    // What record 0's extents hold; more than MFTLoadSize when the MFT did not fit in memory
    // and its end was cut.
    std::int64_t MFTWholeSize = 0;
    std::vector<DataRun> MFTExtents; // start cluster and length, in the MFT's own order; no holes
    // The loaded records that could not be read: they hold zeros and are never scanned.
    UnreadableRecords Unreadable;

    std::int32_t MFTExtentCount() const { return static_cast<std::int32_t>(MFTExtents.size()); }
    // The bytes of MFTBuffer that hold loaded records.
    std::uint64_t LoadedBytes() const
    {
        return std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(MFTLoadSize, 0)), MFTBuffer.size());
    }
    bool WasCut() const { return MFTWholeSize > MFTLoadSize; }
    // Whole records in `bytes` of the MFT.
    std::int64_t RecordsIn(std::int64_t bytes) const { return MFTRecordSize > 0 ? bytes / MFTRecordSize : 0; }
};

} // namespace velmora
