/*
 * Checks that the packed run list of a stream is decoded into runs of a start cluster and a count,
 * and that the decoder says what ended the list. Each case gives raw bytes with the runs expected
 * from them; runs decoded before a problem are kept, together with the problem and its offset. One
 * test starts outside the bytes, and the last passes one result through several calls to show that
 * nothing is carried over.
 */
#include "volume/DataRuns.h"

#include "RecordBuilder.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Bytes;

// 64-bit LCNs relative to the run before, holes kept, and the list goes on after a hole.
TEST(DecodeDataRuns, KeepsHolesAndSaysWhatEndedTheList)
{
    using enum RunListProblem;
    constexpr std::int64_t Hole = DataRun::Hole;
    struct Case {
        const char* name;
        std::vector<std::byte> runList;
        std::vector<DataRun> runs;
        RunListProblem end = None;
        std::uint64_t endAt = 0; // checked when the list ends on a problem
    };
    // The first byte of a run gives field widths: 0x21 means one length byte and two offset bytes,
    // so 0x10 is 16 clusters and E8 03 is LCN 1000. Offsets are signed: 0x80 is -128, and 4096 -
    // 128 = 3968. A first byte of 0x01 has no offset field and makes a hole, which leaves the
    // running LCN alone, so the next offset 0x10 gives 1000 + 16 = 1016. On a problem, `endAt` is
    // where the bad run starts: 5 - 16 is below 0, and that run begins at 3.
    const Case cases[] = {
        {"one run", Bytes({0x21, 0x10, 0xE8, 0x03, 0x00}), {{1000, 16}}},
        {"empty list", Bytes({0x00, 0x21, 0x10, 0xE8, 0x03}), {}},
        {"negative one-byte offset", Bytes({0x31, 0x10, 0x00, 0x10, 0x00, 0x11, 0x08, 0x80, 0x00}),
         {{4096, 16}, {3968, 8}}},
        {"offset -1", Bytes({0x11, 0x04, 0x64, 0x11, 0x04, 0xFF, 0x00}), {{100, 4}, {99, 4}}},
        {"two-byte offset 0x8000 is -32768", Bytes({0x31, 0x01, 0x00, 0x00, 0x01, 0x21, 0x01, 0x00, 0x80, 0x00}),
         {{65536, 1}, {32768, 1}}},
        {"a hole and the list goes on", Bytes({0x21, 0x10, 0xE8, 0x03, 0x01, 0x08, 0x11, 0x04, 0x10, 0x00}),
         {{1000, 16}, {Hole, 8}, {1016, 4}}},
        {"LCN beyond 2^32", Bytes({0x51, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}), {{std::int64_t{1} << 32, 1}}},
        {"running LCN past 2^31 does not wrap", Bytes({0x41, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0x11, 0x01, 0x01, 0x00}),
         {{2147483647, 1}, {2147483648, 1}}},
        {"length beyond 2^32", Bytes({0x15, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0A, 0x00}), {{10, std::int64_t{1} << 32}}},
        {"no length field", Bytes({0x21, 0x10, 0xE8, 0x03, 0x10, 0x05, 0x00}), {{1000, 16}}, NoLength, 4},
        {"negative count", Bytes({0x11, 0xFF, 0x05, 0x00}), {}, NoLength, 0},
        {"LCN below 0", Bytes({0x11, 0x01, 0x05, 0x11, 0x01, 0xF0, 0x00}), {{5, 1}}, ClusterOutOfRange, 3},
        {"offset field wider than 8 bytes", Bytes({0x91, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x00}), {}, FieldTooWide, 0},
        {"length field wider than 8 bytes", Bytes({0x19, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x01, 0x00}), {}, FieldTooWide, 0},
        {"no end marker", Bytes({0x11, 0x01, 0x05}), {{5, 1}}, PastRecord, 3},
        {"run past the record", Bytes({0x11, 0x01, 0x05, 0x31, 0x01, 0x00}), {{5, 1}}, PastRecord, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedRuns decoded = DecodeDataRuns(c.runList, 0);
        EXPECT_EQ(decoded.Runs, c.runs);
        EXPECT_EQ(decoded.Ended.Problem, c.end);
        EXPECT_EQ(decoded.Complete(), c.end == None);
        if (c.end != None) {
            EXPECT_EQ(decoded.Ended.At, c.endAt);
        }
    }
}

TEST(DecodeDataRuns, AListThatStartsPastTheRecordEndsThere)
{
    const auto record = Bytes({0x21, 0x10, 0xE8, 0x03, 0x00});
    // Only 5 bytes exist, so a start of 100 must be refused before the first byte is read. The
    // offset is reported as given, not cut to the record's size.
    const DecodedRuns decoded = DecodeDataRuns(record, 100);
    EXPECT_TRUE(decoded.Runs.empty());
    EXPECT_EQ(decoded.Ended.Problem, RunListProblem::PastRecord);
    EXPECT_EQ(decoded.Ended.At, 100u);
}

// The scan decodes every record's runs into one list: what an earlier record left in it
// must not show through.
TEST(DecodeDataRuns, ReusedListHoldsOnlyTheLastRecordsRuns)
{
    DecodedRuns decoded;
    // This call ends on a field that is too wide and leaves a problem in `decoded`, which would
    // make the last list look incomplete if it stayed.
    DecodeDataRuns(Bytes({0x91, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x00}), 0, decoded);
    // Three runs, more than the last list has, so entries left behind the first one would be seen.
    DecodeDataRuns(Bytes({0x11, 0x04, 0x64, 0x11, 0x04, 0xFF, 0x11, 0x02, 0x10, 0x00}), 0, decoded);
    DecodeDataRuns(Bytes({0x21, 0x10, 0xE8, 0x03, 0x00}), 0, decoded);
    EXPECT_EQ(decoded.Runs, (std::vector<DataRun>{{1000, 16}}));
    EXPECT_TRUE(decoded.Complete());
}

} // namespace
} // namespace velmora
