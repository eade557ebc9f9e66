#pragma once

#include "volume/ClusterList.h"
#include "volume/ReadOutcome.h"

#include <cstddef>
#include <span>

namespace velmora {

// Decodes the run list that starts at `offset` inside `record` into absolute runs.
// The running LCN is 32-bit. A header byte of 0 ends the list; so does a header whose
// offset or length nibble is 0 (a sparse run ends the decoding, it and every run after it
// unstored), a field wider than 8 bytes, or a run that would reach past the record.
// A length that does not fit a signed 32-bit count is taken as 0. The outcome says which
// of these ended the list, at the offset of the header byte in `record`.
RunListOutcome DecodeRunList(std::span<const std::byte> record, std::size_t offset, ClusterList& runs);

} // namespace velmora
