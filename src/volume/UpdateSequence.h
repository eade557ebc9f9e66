#pragma once

#include "volume/ReadOutcome.h"

#include <cstddef>
#include <span>
#include <vector>

namespace velmora {

// Every update-sequence entry covers one 512-byte stride, whatever the sector size.
inline constexpr std::size_t UpdateSequenceStride = 512;

// Applies a file record's update-sequence fixups in place: entry i (from 1) is copied
// over the last two bytes of stride i. Entry 0 is not compared with what it replaces,
// and applying the fixups twice changes nothing more. Fails, and changes nothing, when
// the array or a stride would reach outside the record, or the array lies over a stride
// end that it restores; the outcome gives the offset in the record where that shows.
FixupOutcome ApplyUpdateSequence(std::span<std::byte> record);

// A copy of `record` in `copy` (whose room is used again) with the fixups applied to it,
// never to `record`: the loaded MFT may be the volume's pages mapped privately, which a
// write would copy, and what a restore checks against the scan must stay as loaded. When
// the fixups fail, `copy` holds the record as it stands and the outcome says why.
FixupOutcome CopyWithFixups(std::span<const std::byte> record, std::vector<std::byte>& copy);

// Record size that an update sequence of `count` entries describes: (count - 1) strides.
// Zero when the count is below 2.
std::size_t RecordSizeFromUpdateSequence(std::size_t count);

} // namespace velmora
