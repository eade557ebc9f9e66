#pragma once

#include <cstdint>

namespace velmora {

// Gives freed heap memory back to the system before a large load, in one go: one anonymous
// mapping of `bytes` that is never touched is made and released, then the heap is trimmed.
// Harmless and quick whatever the size: untouched pages are never backed and MAP_NORESERVE
// charges nothing against the commit limit, so the mapping costs two system calls and no
// memory, and a size that cannot be mapped only fails. The trim is what returns memory.
void MemoryFlush(std::uint64_t bytes);

} // namespace velmora
