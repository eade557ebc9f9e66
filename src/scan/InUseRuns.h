#pragma once

#include "scan/ClusterOwnership.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// When the record `loaded` (raw, as read) is in use, notes in `ownership` the
// clusters its non-resident attributes hold on a volume of `volumeClusters` clusters
// (what lies past its end is left out), under its own number or, for an extension
// record, its base record's. `scratch` takes the copy the fixups are applied to.
void NoteInUseRuns(std::span<const std::byte> loaded, std::uint64_t number, std::uint64_t volumeClusters,
                   std::vector<std::byte>& scratch, ClusterOwnership& ownership);

// The same for any record whose fixups are applied already (`record`), in use or not:
// the scan notes the clusters the deleted records held this way, from the copy it
// inspects them on.
void NoteRecordRuns(std::span<const std::byte> record, std::uint64_t number, std::uint64_t volumeClusters,
                    ClusterOwnership& ownership);

} // namespace velmora
