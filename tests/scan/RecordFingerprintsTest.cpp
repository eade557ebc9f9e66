// A record's fingerprint is XXH3-64 whichever build of it runs: the AVX2 one where the
// processor has it must give the library's own value for every length its code paths
// split at, or a restore would call every file changed since the scan.

#include "scan/RecordFingerprints.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstddef>
#include <vector>

namespace velmora {
namespace {

TEST(RecordFingerprintTest, IsTheLibrarysXxh3ForEveryLength)
{
    std::vector<std::byte> bytes(4096);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>(i * 131 + 7);
    for (const std::size_t length : {0, 1, 3, 4, 8, 9, 16, 17, 128, 129, 240, 241, 512, 1023, 1024, 1025, 4096}) {
        const std::span<const std::byte> record(bytes.data(), length);
        EXPECT_EQ(RecordFingerprint(record), XXH3_64bits(record.data(), record.size())) << length << " bytes";
    }
}

} // namespace
} // namespace velmora
