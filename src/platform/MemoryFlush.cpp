#include "platform/MemoryFlush.h"

#include <algorithm>
#include <malloc.h>
#include <sys/mman.h>
#include <vector>

namespace velmora {

namespace {
constexpr std::size_t BlockSize = 1024 * 1024;
}

void MemoryFlush(std::int32_t blocks, const std::function<void()>& pump)
{
    std::vector<void*> list(static_cast<std::size_t>(std::max(blocks, 0)), nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) pump();
    for (auto& block : list) {
        pump();
        void* mapped = ::mmap(nullptr, BlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        block = mapped == MAP_FAILED ? nullptr : mapped;
    }
    for (auto& block : list) {
        pump();
        if (block) ::munmap(block, BlockSize);
    }
    ::malloc_trim(0);
}

} // namespace velmora
