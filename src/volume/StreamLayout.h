#pragma once

#include "volume/DataRuns.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// A named data stream of a file, and its size.
struct NamedStream {
    std::u16string Name;
    std::int64_t Size = 0;
};

// Where one data stream of a file lies, gathered from its base record and, through its
// attribute list, from its extension records.
struct StreamLayout {
    bool Resident = false;
    std::vector<std::byte> ResidentBytes;
    std::vector<DataRun> Runs;          // in file order from cluster 0 of the stream
    bool RunsComplete = true;           // false when some run list broke off or a piece is missing
    std::int64_t Size = 0;              // the stream's size in bytes
    std::int64_t ValidSize = 0;         // bytes from here on read as zeros
    std::int64_t CompressionUnitClusters = 0; // 0 when the stream is not compressed
    bool Encrypted = false;
    // FILETIMEs of $STANDARD_INFORMATION, when the record has one.
    std::optional<std::uint64_t> Modified;
    std::optional<std::uint64_t> Accessed;
    // When the unnamed stream is decoded: the file's named streams, from the base record
    // and from the extension records that still belong to the file.
    std::vector<NamedStream> NamedStreams;
};

enum class LayoutProblem {
    None,
    Unusable,           // not a file record, or its fixups fail
    NoData,             // no such data stream
    ExtensionMismatch,  // an extension record the list names belongs to another file now
};

struct LayoutResult {
    StreamLayout Layout;
    LayoutProblem Problem = LayoutProblem::None;
};

// How the decoder reaches beyond the base record: the raw bytes of another MFT record
// (empty when it was not loaded), and a read of whole clusters of the volume for a
// non-resident attribute list (false when it fails).
struct RecordSource {
    std::function<std::span<const std::byte>(std::uint64_t record)> RecordAt;
    std::function<bool(std::int64_t lcn, std::span<std::byte> bytes)> ReadClusters;
    std::int64_t ClusterBytes = 0;
};

// Decodes the data stream `streamName` (empty: the unnamed one; a record without an
// unnamed stream falls back to its last named one) of the file whose base record is
// `record` (raw, as loaded; the fixups are applied to a copy) and has number
// `recordNumber`. Extension records named by the attribute list must carry this
// record as their base and the sequence number the list expects.
LayoutResult DecodeStreamLayout(std::span<const std::byte> record, std::uint64_t recordNumber,
                                std::u16string_view streamName, const RecordSource& source);

// The extension record (as a copy with its fixups applied) that holds the first
// attribute of `type` the attribute list of `record` (fixups applied) names outside the
// record itself, when it still belongs to the file; nothing otherwise.
std::optional<std::vector<std::byte>> ExtensionHolding(std::span<const std::byte> record, std::uint64_t recordNumber,
                                                       std::uint32_t type, const RecordSource& source);

} // namespace velmora
