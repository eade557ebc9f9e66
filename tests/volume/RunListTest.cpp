/*
 * Feeds the same kind of encoded run list to two decoders and compares both the runs and the
 * reason the list ended. DecodeRunList fills a ClusterList, read back here as "LCN=count" text,
 * while DecodeDataRuns returns DataRun values. Both take the record bytes and a start offset, and
 * report a RunListProblem with the offset of the run that raised it. Runs decoded before a problem
 * stay in the result. The last test covers the parser that turns the text entries back into
 * numbers.
 */
#include "volume/DataRuns.h"
#include "volume/RunList.h"

#include "RecordBuilder.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Bytes;

std::vector<std::string> Entries(const ClusterList& list)
{
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < list.Count(); ++i) entries.push_back(list.Entry(i));
    return entries;
}

TEST(DecodeRunList, DecodesAbsoluteRunsAsText)
{
    // The end defaults to None, so a case names a problem and its position just where the list
    // breaks off.
    struct Case {
        const char* name;
        std::vector<std::byte> runList;
        std::vector<std::string> entries;
        RunListProblem end = RunListProblem::None;
        std::uint64_t endAt = 0; // checked when the list ends on a problem
    };
    using enum RunListProblem;
    // A header's low nibble counts the length bytes, its high nibble the offset bytes. Offsets are
    // signed and relative to the run before: 0x80 is -128, so 4096 is followed by 3968. The sparse
    // run has its header at byte 3, and the run behind it is not decoded. Five length bytes
    // holding 0x100000001 give 0, not the 1 that plain cutting to 32 bits would leave.
    const Case cases[] = {
        {"one run", Bytes({0x21, 0x10, 0xE8, 0x03, 0x00}), {"1000=16"}},
        {"negative one-byte offset", Bytes({0x31, 0x10, 0x00, 0x10, 0x00, 0x11, 0x08, 0x80, 0x00}),
         {"4096=16", "3968=8"}},
        {"offset -1", Bytes({0x11, 0x04, 0x64, 0x11, 0x04, 0xFF, 0x00}), {"100=4", "99=4"}},
        {"two-byte offset 0x8000 is -32768", Bytes({0x31, 0x01, 0x00, 0x00, 0x01, 0x21, 0x01, 0x00, 0x80, 0x00}),
         {"65536=1", "32768=1"}},
        {"sparse run ends the list", Bytes({0x11, 0x10, 0x20, 0x01, 0x08, 0x11, 0x04, 0x10, 0x00}), {"32=16"}, SparseRun, 3},
        {"empty list", Bytes({0x00, 0x21, 0x10, 0xE8, 0x03}), {}},
        {"zero length nibble ends after it", Bytes({0x10, 0x05, 0x21, 0x10, 0xE8, 0x03, 0x00}), {}, SparseRun, 0},
        {"length wider than 32 bits is 0", Bytes({0x15, 0x01, 0x00, 0x00, 0x00, 0x01, 0x0A, 0x00}), {"10=0"}},
        {"length over 2^31 - 1 is 0", Bytes({0x14, 0x00, 0x00, 0x00, 0x80, 0x0A, 0x00}), {"10=0"}},
        {"running LCN wraps in 32 bits", Bytes({0x41, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0x11, 0x01, 0x01, 0x00}),
         {"2147483647=1", "-2147483648=1"}},
        {"offset field wider than 8 bytes ends", Bytes({0x91, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x00}), {}, FieldTooWide, 0},
        {"length field wider than 8 bytes ends", Bytes({0x19, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x01, 0x00}), {}, FieldTooWide, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClusterList list;
        const RunListOutcome outcome = DecodeRunList(c.runList, 0, list);
        EXPECT_EQ(Entries(list), c.entries);
        EXPECT_EQ(outcome.Problem, c.end);
        // The offset has a meaning just when a problem ended the list.
        if (c.end != None) {
            EXPECT_EQ(outcome.At, c.endAt);
        }
    }
}

TEST(DecodeRunList, StopsAtTheEndOfTheRecord)
{
    // No terminating zero, and the second run's fields would reach past the end.
    const auto record = Bytes({0x21, 0x10, 0xE8, 0x03, 0x31, 0x01, 0x00});
    // The second header, 0x31 at byte 4, asks for one length byte and three offset bytes, but two
    // bytes are left. The first run is kept and the position is that of the header.
    ClusterList list;
    const RunListOutcome cut = DecodeRunList(record, 0, list);
    EXPECT_EQ(Entries(list), std::vector<std::string>{"1000=16"});
    EXPECT_EQ(cut.Problem, RunListProblem::PastRecord);
    EXPECT_EQ(cut.At, 4u);

    ClusterList none;
    // A start offset of 100 in a 7-byte record must be refused before a byte is read.
    EXPECT_EQ(DecodeRunList(record, 100, none).Problem, RunListProblem::PastRecord);
    EXPECT_TRUE(none.Empty());
}

// The restore's decoder: 64-bit LCNs, holes kept, and the list goes on after a hole.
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
    // A hole leaves the running LCN alone: 1000 plus 16 gives 1016 after it. Counts are signed, so
    // 0xFF is -1 and is refused as NoLength. From LCN 5 the offset 0xF0, or -16, leads to -11,
    // which is out of range. A list without its end marker keeps its run but reports PastRecord at
    // byte 3, the first one missing.
    const Case cases[] = {
        {"one run", Bytes({0x21, 0x10, 0xE8, 0x03, 0x00}), {{1000, 16}}},
        {"a hole and the list goes on", Bytes({0x21, 0x10, 0xE8, 0x03, 0x01, 0x08, 0x11, 0x04, 0x10, 0x00}),
         {{1000, 16}, {Hole, 8}, {1016, 4}}},
        {"LCN beyond 2^32", Bytes({0x51, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}), {{std::int64_t{1} << 32, 1}}},
        {"no length field", Bytes({0x21, 0x10, 0xE8, 0x03, 0x10, 0x05, 0x00}), {{1000, 16}}, NoLength, 4},
        {"negative count", Bytes({0x11, 0xFF, 0x05, 0x00}), {}, NoLength, 0},
        {"LCN below 0", Bytes({0x11, 0x01, 0x05, 0x11, 0x01, 0xF0, 0x00}), {{5, 1}}, ClusterOutOfRange, 3},
        {"field wider than 8 bytes", Bytes({0x91, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x00}), {}, FieldTooWide, 0},
        {"no end marker", Bytes({0x11, 0x01, 0x05}), {{5, 1}}, PastRecord, 3},
        {"run past the record", Bytes({0x11, 0x01, 0x05, 0x31, 0x01, 0x00}), {{5, 1}}, PastRecord, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedRuns decoded = DecodeDataRuns(c.runList, 0);
        EXPECT_EQ(decoded.Runs, c.runs);
        EXPECT_EQ(decoded.Ended.Problem, c.end);
        // Complete() must agree with the problem field: true for a list that reached its zero
        // byte, false for one cut off.
        EXPECT_EQ(decoded.Complete(), c.end == None);
        if (c.end != None) {
            EXPECT_EQ(decoded.Ended.At, c.endAt);
        }
    }
}

// An entry needs the equals sign and a number on either side with no space inside. The LCN may be
// negative, since the 32-bit decoder can produce such entries, but 99999999999 does not fit in 32
// bits and is rejected.
TEST(ClusterList, ParsesItsOwnEntries)
{
    EXPECT_EQ(ClusterList::ParseEntry("1000=16"), (ClusterRun{1000, 16}));
    EXPECT_EQ(ClusterList::ParseEntry("-5=3"), (ClusterRun{-5, 3}));
    EXPECT_FALSE(ClusterList::ParseEntry("1000"));
    EXPECT_FALSE(ClusterList::ParseEntry("10 00=16"));
    EXPECT_FALSE(ClusterList::ParseEntry("99999999999=1"));
}

} // namespace
} // namespace velmora
