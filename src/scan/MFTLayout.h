#pragma once

#include "scan/UnreadableRecords.h"
#include "volume/DataRuns.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// The Master File Table the scan read and where it lies on the volume. Record n lies at
// byte n * MFTRecordSize of the MFT, found through MFTExtents; the scan reads the MFT as it
// goes and keeps none of it but record 0. A cut MFT loses its end, never a piece in between.
struct MFTLayout {
    // Record 0 as located, raw: $MFT's own record, which names the extents.
    std::vector<std::byte> RecordZero;
    std::int32_t MFTRecordSize = 0;
    // 64-bit, so an MFT of 2 GiB or more is cut by the memory budget like any other.
    std::int64_t MFTLoadSize = 0;
    // What record 0's extents hold; more than MFTLoadSize when the MFT did not fit in memory
    // and its end was cut.
    std::int64_t MFTWholeSize = 0;
    std::vector<DataRun> MFTExtents; // start cluster and length, in the MFT's own order; no holes
    // The records the scan could not read from the volume: never scanned.
    UnreadableRecords Unreadable;

    std::int32_t MFTExtentCount() const { return static_cast<std::int32_t>(MFTExtents.size()); }
    // The bytes of the MFT the scan read.
    std::uint64_t LoadedBytes() const { return static_cast<std::uint64_t>(std::max<std::int64_t>(MFTLoadSize, 0)); }
    bool WasCut() const { return MFTWholeSize > MFTLoadSize; }
    // Whole records in `bytes` of the MFT.
    std::int64_t RecordsIn(std::int64_t bytes) const { return MFTRecordSize > 0 ? bytes / MFTRecordSize : 0; }
};

} // namespace velmora
