// Two deleted files that claim the same clusters: the one whose record was written later
// took them from the other, whose verdict says so and names it.

#include "RecordBuilder.h"
#include "ScanRun.h"
#include "SyntheticVolume.h"
#include "scan/FileVerdict.h"
#include "volume/RecordLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace velmora {
namespace {

using test::Bytes;
using test::RecordBuilder;

// NTFS times count steps of 100 nanoseconds, so Later is exactly one second after Earlier.
constexpr std::uint64_t Earlier = 132'000'000'000'000'000ull, Later = Earlier + 10'000'000;

// A deleted file of four clusters from 150 (record 40) and one whose record 41, or its
// extension record 42, claims two of them.
RecordBuilder DeletedFile(const std::u16string& name, std::optional<std::uint64_t> changed, std::vector<std::byte> runs,
                          std::uint64_t clusters)
{
    RecordBuilder builder;
    // Without a time the record gets no standard information at all, so nothing in it tells when
    // it was written.
    if (changed) builder.StandardInformation(test::WinterNoonUtc, 0, *changed);
    // The size fills the clusters exactly at 512 bytes each, 4 clusters making 2048. The caller
    // must keep the count in step with the run list, as nothing here compares them.
    builder.FileName(5, 5, name).NonResident(AttributeType::Data, clusters * 512, std::move(runs));
    return builder;
}

// The header 0x21 announces one length byte and two offset bytes: 4 clusters from 150. Offsets are
// signed, so 150 in a single byte would read as -106.
const auto FourAt150 = Bytes({0x21, 0x04, 150, 0x00});
// Clusters 152 and 153, the last two of the four that FourAt150 covers.
const auto TwoAt152 = Bytes({0x21, 0x02, 152, 0x00});

struct Case {
    const char* behaviour;
    std::function<void(test::SyntheticVolume&)> build;
    // Empty when no other file may be named as holding its clusters.
    std::vector<OwnedOverlap> firstOwners;                 // of record 40's verdict
    // No value means second.bin must not be listed; an empty vector means it is listed and names
    // no owner.
    std::optional<std::vector<OwnedOverlap>> secondOwners; // of record 41's, when it is listed
};

TEST(DeletedClaims, TheFileWrittenLaterHoldsTheClusters)
{
    const Case cases[] = {
        {"the other record was written later",
         [](test::SyntheticVolume& v) {
             v.Record(40, DeletedFile(u"first.bin", Earlier, FourAt150, 4)).Record(41, DeletedFile(u"second.bin", Later, TwoAt152, 2));
         },
         {{{152, 2}, 41, true}}, std::vector<OwnedOverlap>{}},
        {"the other record was written before",
         [](test::SyntheticVolume& v) {
             v.Record(40, DeletedFile(u"first.bin", Later, FourAt150, 4)).Record(41, DeletedFile(u"second.bin", Earlier, TwoAt152, 2));
         },
         {}, std::vector<OwnedOverlap>{{{152, 2}, 40, true}}},
        {"written at the same time, neither is known to be later",
         [](test::SyntheticVolume& v) {
             // Equal times give no order, so neither file may name the other.
             v.Record(40, DeletedFile(u"first.bin", Earlier, FourAt150, 4)).Record(41, DeletedFile(u"second.bin", Earlier, TwoAt152, 2));
         },
         {}, std::vector<OwnedOverlap>{}},
        {"a file without times is not ordered",
         [](test::SyntheticVolume& v) {
             v.Record(40, DeletedFile(u"first.bin", std::nullopt, FourAt150, 4)).Record(41, DeletedFile(u"second.bin", Later, TwoAt152, 2));
         },
         {}, std::vector<OwnedOverlap>{}},
        {"the runs lie in the later file's extension record",
         [](test::SyntheticVolume& v) {
             // The base record holds no data and the extension states size 0, so second.bin is not
             // expected in the list. Its claim still counts, and the owner named is base record
             // 41, not 42. The reference holds the record number in its low bits and sequence 1
             // above them.
             v.Record(40, DeletedFile(u"first.bin", Earlier, FourAt150, 4))
                 .Record(41, RecordBuilder().StandardInformation(test::WinterNoonUtc, 0, Later).FileName(5, 5, u"second.bin"))
                 .Record(42, RecordBuilder().BaseRecord(41 | std::uint64_t{1} << ReferenceSequenceShift)
                                 .NonResident(AttributeType::Data, 0, TwoAt152));
         },
         {{{152, 2}, 41, true}}},
        {"an extension record whose base record holds a file in use now",
         [](test::SyntheticVolume& v) {
             // Record 42 carries the same claim as in the case before, but with record 41 in use
             // it must not count against first.bin, though its time is later.
             v.Record(40, DeletedFile(u"first.bin", Earlier, FourAt150, 4))
                 .Record(41, RecordBuilder().Flags(InUseFlag).StandardInformation(test::WinterNoonUtc, 0, Later).FileName(5, 5, u"new.txt"))
                 .Record(42, RecordBuilder().BaseRecord(41 | std::uint64_t{1} << ReferenceSequenceShift)
                                 .NonResident(AttributeType::Data, 0, TwoAt152));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        test::SyntheticVolume volume;
        c.build(volume);
        test::ScanRun run;
        run.Find(volume.Device());
        const auto first = run.Entry("C:\\", "first.bin");
        ASSERT_TRUE(first);
        VerdictOptions options;
        options.WithOwners = true;
        const Recoverability judged = JudgeListedFile(run.state, first->entry.RecordOffset, "first.bin", options);
        EXPECT_EQ(judged.Owners, c.firstOwners);
        // The overlap is the same two clusters wherever one is expected, 1024 bytes.
        EXPECT_EQ(judged.OverwrittenBytes, c.firstOwners.empty() ? 0 : 2 * 512u);
        if (!c.firstOwners.empty()) {
            EXPECT_EQ(judged.Verdict, Verdict::PartlyOverwritten);
        }
        const auto second = run.Entry("C:\\", "second.bin");
        // Stops the case on a mismatch, so that below a listed second.bin is sure to have expected
        // owners to dereference.
        ASSERT_EQ(second.has_value(), c.secondOwners.has_value());
        if (second) {
            EXPECT_EQ(JudgeListedFile(run.state, second->entry.RecordOffset, "second.bin", options).Owners, *c.secondOwners);
        }
    }
}

} // namespace
} // namespace velmora
