#include "platform/MemoryFlush.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace velmora {
namespace {

// The process's mapped address space in KiB, from /proc/self/status.
long MappedKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::atol(line.c_str() + 7);
    return -1;
}

// A flush of any size returns and leaves nothing mapped behind, also of a size larger than
// the machine's memory or than any address space, which cannot be mapped at all.
TEST(MemoryFlush, AnySizeReturnsAndLeavesNothingMapped)
{
    struct Case {
        const char* name;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"nothing", 0},
        {"one page", 4096},
        {"an odd size", 1024 * 1024 + 1},
        {"64 GiB", std::uint64_t{64} << 30},
        {"more than any address space", UINT64_MAX},
    };
    MappedKiB(); // the first read of the status file may grow the heap once
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = MappedKiB();
        ASSERT_GT(before, 0);
        MemoryFlush(c.bytes);
        // The heap may grow by a few pages meanwhile; a mapping left behind is 1 MiB or more.
        EXPECT_LT(MappedKiB() - before, 512);
    }
}

} // namespace
} // namespace velmora
