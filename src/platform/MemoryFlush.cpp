/*
 * Maps and at once unmaps the requested size, then trims the heap, even when the size is 0 or the
 * mapping failed.
 */
#include "platform/MemoryFlush.h"

#include <malloc.h>
#include <sys/mman.h>

namespace velmora {

void MemoryFlush(std::uint64_t bytes)
{
    if (bytes > 0 && bytes <= SIZE_MAX) {
        void* mapped = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped != MAP_FAILED) ::munmap(mapped, static_cast<std::size_t>(bytes));
    }
    ::malloc_trim(0);
}

} // namespace velmora
