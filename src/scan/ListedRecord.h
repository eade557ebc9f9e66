#pragma once

#include "scan/ScanState.h"
#include "volume/StreamLayout.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// Why a listed file's record cannot be read as the scan saw it.
enum class ListedRecordProblem {
    None,
    NotLoaded,       // the offset names no record of the loaded MFT
    Lost,            // its bytes could not be read from the volume since the scan: zeros now
    Changed,         // its bytes differ from those the scan listed, or the scan listed no such record
    Damaged,         // no file record, or its fixups or its attribute list cannot be read
    NoData,          // it has no data stream
    ExtensionReused, // an extension record its attribute list names belongs to another file now
};

// A listed file's record as the scan saw it, and the file's unnamed data stream.
struct ListedRecord {
    ListedRecordProblem Problem = ListedRecordProblem::None;
    std::int64_t Offset = 0;       // in the MFT, as the results name it
    std::uint64_t Number = 0;      // when the record is loaded
    std::vector<std::byte> Bytes;  // the record as read again from the volume, when it could be
    StreamLayout Layout;           // when Problem is None
};

// The record at `recordOffset` of the scanned MFT, read again from the volume and checked
// against the fingerprint the scan took when it listed the record, and its unnamed data
// stream decoded through its attribute list. Only a record whose bytes are those the scan fingerprinted is trusted:
// one the scan took no fingerprint of (a line it did not write) is Changed as well. The
// restore, the preview and the verdicts read a listed file this one way.
ListedRecord ReadListedRecord(const ScanState& state, std::int64_t recordOffset);

} // namespace velmora
