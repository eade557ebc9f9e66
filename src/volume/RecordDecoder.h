#pragma once

#include "volume/DecodedRecord.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

enum class DecodeOutcome {
    NoData,          // no data attribute: FSize 0, not resident, no runs
    ResidentData,    // the bytes are in ResidentBuf
    NonResidentData, // the runs are in ClusterList
    Unusable,        // the record does not lie in the buffer, or its fixups reach outside it
};

// Decodes the file record of `recordSize` bytes at `recordOffset` in `mftBuffer` into
// currentFile's data fields (FSize, Resident, ResidentLength, ResidentBuf, ClusterList),
// applying the record's fixups in place. The unnamed data attribute is decoded; a record
// with only named streams falls back to its last one. Nothing outside the record is
// read or written. ResidentBuf is touched only for resident data.
DecodeOutcome DecodeMFTRecord(std::span<std::byte> mftBuffer, std::int64_t recordOffset,
                              std::int32_t recordSize, DecodedRecord& currentFile);

} // namespace velmora
