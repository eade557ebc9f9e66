#include "volume/UpdateSequence.h"

#include "RecordBuilder.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::PutLE;

// An update sequence array that lies over the end of a stride it restores rewrites itself
// while it is applied, so a second application would change the record again (the scan,
// the folder walk and the restore each apply the fixups of the same record). Such an
// array is refused and the record left as it was.
TEST(ApplyUpdateSequence, AnArrayOverAStrideEndItRestoresIsRefused)
{
    struct Case {
        const char* what;
        std::size_t recordSize;
        std::size_t arrayOffset;
        std::uint64_t strideEnd; // where the outcome says the clash lies
    };
    const Case cases[] = {
        {"entry 1 lies on the end of stride 2", 1026, 1020, 1022},
        {"entry 2 lies on the end of stride 1", 1024, 506, 510},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::byte> record(c.recordSize);
        for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::byte>(i * 13 + 1);
        PutLE(record, 0x04, c.arrayOffset, 2);
        PutLE(record, 0x06, 3, 2);
        const auto before = record;
        const FixupOutcome outcome = ApplyUpdateSequence(record);
        EXPECT_EQ(outcome.Problem, FixupProblem::ArrayOverStrideEnd);
        EXPECT_EQ(outcome.At, c.strideEnd);
        EXPECT_EQ(record, before);
    }
}

} // namespace
} // namespace velmora
