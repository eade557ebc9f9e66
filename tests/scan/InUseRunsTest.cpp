/*
 * Checks which volume clusters are put down to which file record when NTFS records are decoded.
 * RecordBuilder makes a record with a hand-written run list, NoteInUseRuns or NoteRecordRuns
 * enters its runs in a ClusterOwnership, and after Seal the map is asked for the runs between
 * clusters 0 and 1000. The first test covers records in use and the runs that must be dropped or
 * cut. The second passes each record down both paths into two separate maps, so that a run entered
 * in the wrong one shows up.
 */
#include "RecordBuilder.h"
#include "scan/DeletedRecord.h"
#include "scan/InUseRuns.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velmora {
namespace {

using test::Bytes;
using test::RecordBuilder;

constexpr std::uint16_t InUse = 0x0001;
constexpr std::uint64_t Number = 40;

struct Case {
    const char* behaviour;
    std::function<std::vector<std::byte>()> record;
    std::vector<OwnedOverlap> owned; // over the whole volume
};

std::vector<std::byte> WithBase(std::vector<std::byte> record, std::uint64_t base)
{
    // The base reference at 0x20 holds a record number in its low 48 bits and a sequence number,
    // here 3, in the top 16. With base 33 the expected owner is 33, so the sequence number has to
    // be masked off.
    test::PutLE(record, 0x20, base | (std::uint64_t{3} << 48), 8);
    return record;
}

TEST(InUseRuns, NotesTheClustersOfRecordsInUse)
{
    // 0x21: a one-byte length and a two-byte offset; 0x01: a length only, a sparse run.
    const auto twoRuns = Bytes({0x21, 0x04, 0x64, 0x00, 0x21, 0x02, 0x64, 0x00, 0x00});
    // The sparse run has no offset and does not move the position: a hole of 8 clusters, then 3
    // clusters at 0xC8 = 200. Together they are the 11 clusters given as the size.
    const auto sparseThenRun = Bytes({0x01, 0x08, 0x21, 0x03, 0xC8, 0x00, 0x00});
    const Case cases[] = {
        {"a file in use owns each run",
         [&] { return RecordBuilder().Flags(InUse).NonResident(0x80, 6 * 4096, twoRuns).Build(); },
         {{{100, 4}, Number}, {{200, 2}, Number}}},
        {"a deleted record owns nothing",
         [&] { return RecordBuilder().Flags(0).NonResident(0x80, 6 * 4096, twoRuns).Build(); }, {}},
        {"sparse runs take no clusters",
         [&] { return RecordBuilder().Flags(InUse).NonResident(0x80, 11 * 4096, sparseThenRun).Build(); },
         {{{200, 3}, Number}}},
        {"a folder's index allocation and a named stream count too",
         [&] {
             // Offsets start again from 0 in each attribute, so the second run is at 0x14 = 20,
             // not at 10 + 20.
             return RecordBuilder().Flags(InUse | 0x0002).NonResident(0xA0, 4096, Bytes({0x11, 0x01, 0x0A, 0x00}))
                 .NonResident(0x80, 4096, Bytes({0x11, 0x01, 0x14, 0x00}), u"stream").Build();
         },
         {{{10, 1}, Number}, {{20, 1}, Number}}},
        {"an extension record's runs belong to its base record",
         [&] { return WithBase(RecordBuilder().Flags(InUse).NonResident(0x80, 4 * 4096, twoRuns).Build(), 33); },
         {{{100, 4}, 33}, {{200, 2}, 33}}},
        {"a record whose update sequence reaches past it is not read",
         [&] {
             auto record = RecordBuilder().Flags(InUse).NonResident(0x80, 6 * 4096, twoRuns).Build();
             test::PutLE(record, 0x06, 255, 2); // 254 strides of 512 bytes
             return record;
         },
         {}},
        {"a record that is not one is not read",
         [&] { return RecordBuilder().Signature("BAAD").Flags(InUse).NonResident(0x80, 6 * 4096, twoRuns).Build(); }, {}},
        {"a damaged length is cut at the volume's end, and runs past it are left out",
         [&] {
             // a run of 2^48 clusters at 990, then one at 990 + 100
             return RecordBuilder().Flags(InUse).NonResident(0x80, 4096, Bytes({0x27, 0, 0, 0, 0, 0, 0, 1, 0xDE, 0x03,
                                                                                   0x11, 0x01, 0x64, 0x00})).Build();
         },
         {{{990, 10}, Number}}},
        {"resident data owns nothing",
         [&] { return RecordBuilder().Flags(InUse).Resident(0x80, Bytes({1, 2, 3})).Build(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ClusterOwnership ownership;
        std::vector<std::byte> scratch;
        const auto record = c.record();
        // The volume has 1000 clusters. In the damaged case the run at 0x03DE = 990 is cut from
        // 2^48 clusters to 10, and the next, at 990 + 100 = 1090, lies past the end and is
        // dropped.
        NoteInUseRuns(record, Number, 1000, scratch, ownership);
        ownership.Seal();
        std::vector<OwnedOverlap> found;
        ownership.Overlaps({0, 1000}, found);
        EXPECT_EQ(found, c.owned);
    }
}

// A deleted record's clusters go to the deleted records' map as the scan inspects it, an
// in-use record's to the other one, each under the record that owns them.
TEST(InUseRuns, NotesTheClustersOfDeletedRecordsApart)
{
    const auto twoRuns = Bytes({0x21, 0x04, 0x64, 0x00, 0x21, 0x02, 0x64, 0x00, 0x00});
    struct Kind {
        const char* behaviour;
        std::vector<std::byte> record;
        std::vector<OwnedOverlap> inUse, deleted;
    };
    const Kind kinds[] = {
        {"in use", RecordBuilder().Flags(InUse).NonResident(0x80, 6 * 4096, twoRuns).Build(),
         {{{100, 4}, Number}, {{200, 2}, Number}}, {}},
        {"deleted", RecordBuilder().Flags(0).NonResident(0x80, 6 * 4096, twoRuns).Build(), {},
         {{{100, 4}, Number}, {{200, 2}, Number}}},
        {"a deleted extension record", WithBase(RecordBuilder().Flags(0).NonResident(0x80, 6 * 4096, twoRuns).Build(), 33),
         {}, {{{100, 4}, 33}, {{200, 2}, 33}}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.behaviour);
        ClusterOwnership inUse, deleted;
        std::vector<std::byte> scratch;
        NoteInUseRuns(k.record, Number, 1000, scratch, inUse);
        LocalTimeConverter times;
        // The callback takes the record as InspectDeletedRecord hands it over and files its runs
        // under deleted. For the record in use that map must stay empty, just as inUse must for
        // the two deleted ones.
        InspectDeletedRecord(k.record, scratch, times, [] { return true; },
                             [&](std::span<const std::byte> fixed) { NoteRecordRuns(fixed, Number, 1000, deleted); });
        inUse.Seal();
        deleted.Seal();
        std::vector<OwnedOverlap> found;
        inUse.Overlaps({0, 1000}, found);
        EXPECT_EQ(found, k.inUse);
        found.clear();
        deleted.Overlaps({0, 1000}, found);
        EXPECT_EQ(found, k.deleted);
    }
}

} // namespace
} // namespace velmora
