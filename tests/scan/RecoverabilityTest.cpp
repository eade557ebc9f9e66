/*
 * Checks how a file's runs, the volume's bitmap and the runs of other records combine into a
 * verdict on its data. The judging tests fill a VolumeFacts for a volume of 1000 clusters, pass it
 * with a FileLayout to JudgeRecoverability and compare the verdict, the bytes lost and the owners
 * named. VolumeFacts holds pointers, so the bitmap and the ownership maps are built first and
 * outlive the call. A ClusterOwnership takes its runs through Add and is sealed before it is
 * queried. Further tests check the percentage, the bitmap's counts and the ownership map by
 * themselves.
 */
#include "ReasonPrinting.h"
#include "scan/Recoverability.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr std::uint64_t ClusterSize = 4096;
constexpr std::uint64_t VolumeClusters = 1000;
// Goes into the facts wherever a test has no bitmap, and has to come back unchanged in the reason
// of an Unknown verdict.
constexpr BitmapFault DamagedRecord6{BitmapProblem::RecordDamaged};

struct Case {
    const char* behaviour;
    // The rows give, in order: resident, size in bytes, compressed, the runs and, where a fifth
    // value stands, whether the run list is complete.
    FileLayout file;
    std::vector<ClusterExtent> allocated; // in $Bitmap now
    std::vector<OwnedOverlap> owned;      // by in-use records
    bool bitmapReadable;
    Verdict verdict;
    // Counted in bytes of the file, so a cluster that is partly past the file's size adds just the
    // part inside it.
    std::uint64_t overwrittenBytes;
    unsigned percent;
};

// Each run is a first cluster and a count. At 4096 bytes a cluster, ten clusters hold exactly the
// 40960 bytes most rows give as the size.
const DataRun TenAt100[] = {{100, 10}};
const DataRun TwoRuns[] = {{100, 4}, {300, 6}};
const DataRun HoleFirst[] = {{DataRun::Hole, 6}, {100, 4}};
const DataRun PastTheEnd[] = {{995, 10}};
const DataRun ThreeAt100[] = {{100, 3}};
// One compression unit of 16 clusters, 5 of them stored. Shares are taken of those 5, so one lost
// cluster is 20% and not a sixteenth.
const DataRun CompressedUnit[] = {{100, 5}, {DataRun::Hole, 11}};

class RecoverabilityTest : public ::testing::TestWithParam<Case> {};

TEST_P(RecoverabilityTest, JudgesFromTheBitmapAndTheRecordsInUse)
{
    const Case& c = GetParam();
    std::vector<std::uint8_t> bits((VolumeClusters + 7) / 8);
    // The lowest bit of a byte is its first cluster, as in $Bitmap: cluster 105 is bit 1 of byte
    // 13.
    for (const auto& extent : c.allocated)
        for (std::uint64_t cl = extent.First; cl < extent.End(); ++cl) bits[cl / 8] |= static_cast<std::uint8_t>(1U << (cl % 8));
    // A default-built bitmap stands for one that could not be read. The pointer in the facts is
    // still not null, so the judge has to ask the object itself.
    const VolumeBitmap filled = c.bitmapReadable ? VolumeBitmap(bits, VolumeClusters) : VolumeBitmap();
    ClusterOwnership ownership;
    for (const auto& owned : c.owned) ownership.Add(owned.Clusters, owned.OwnerRecord);
    // Seal comes after the last Add and before the first query.
    ownership.Seal();
    const VolumeFacts volume{ClusterSize, VolumeClusters, &filled, &ownership, c.bitmapReadable ? BitmapFault{} : DamagedRecord6};

    // The tests that look at Owners pass true as the third argument; the others leave it out.
    const Recoverability result = JudgeRecoverability(c.file, volume, true);
    EXPECT_EQ(result.Verdict, c.verdict) << c.behaviour << ": " << result.Reason;
    // Clusters the bitmap and an owner both report count once: bits at 100 to 103 and an owner of
    // 102 to 105 make 6 clusters, 24576 bytes, not 8.
    EXPECT_EQ(result.OverwrittenBytes, c.overwrittenBytes) << c.behaviour;
    // The share is rounded up: 100 lost bytes of 8292 are 1.2%, which gives 2.
    EXPECT_EQ(result.OverwrittenPercent(), c.percent) << c.behaviour;
    for (const auto& owned : c.owned) {
        // Looks for the record number alone; which clusters the judge lists for that owner is left
        // to other tests.
        const bool listed = std::any_of(result.Owners.begin(), result.Owners.end(),
                                        [&](const OwnedOverlap& o) { return o.OwnerRecord == owned.OwnerRecord; });
        EXPECT_TRUE(listed) << c.behaviour << ": record " << owned.OwnerRecord << " not named";
    }
}

// Three rows are Damaged before any loss is counted: a run from 995 to 1004 on a volume of 1000
// clusters, 11 clusters of data with runs for 10, and a run list that broke off. Without a bitmap
// an owner can still prove a loss, but finding no owner proves nothing, hence Unknown.
INSTANTIATE_TEST_SUITE_P(Cases, RecoverabilityTest, ::testing::Values(
    Case{"resident data is always intact", {true, 700, false, {}}, {{0, 1000}}, {}, true, Verdict::Intact, 0, 0},
    Case{"free clusters nobody owns", {false, 40960, false, TenAt100}, {{0, 100}, {110, 50}}, {}, true, Verdict::Intact, 0, 0},
    Case{"every cluster allocated again", {false, 40960, false, TenAt100}, {{100, 10}}, {}, true, Verdict::Overwritten, 40960, 100},
    Case{"half of the clusters allocated", {false, 40960, false, TenAt100}, {{105, 5}}, {}, true, Verdict::PartlyOverwritten, 20480, 50},
    Case{"a record owns clusters the bitmap still shows free", {false, 40960, false, TwoRuns}, {}, {{{302, 2}, 77}}, true,
         Verdict::PartlyOverwritten, 8192, 20},
    Case{"bitmap and owner on the same clusters count once", {false, 40960, false, TenAt100}, {{100, 4}}, {{{102, 4}, 90}}, true,
         Verdict::PartlyOverwritten, 6 * 4096, 60},
    Case{"the tail past the file's size is not the file's", {false, 2 * 4096 + 100, false, ThreeAt100}, {{102, 1}}, {}, true,
         Verdict::PartlyOverwritten, 100, 2},
    Case{"holes take no clusters and cannot be overwritten", {false, 10 * 4096, false, HoleFirst}, {{0, 100}}, {}, true,
         Verdict::Intact, 0, 0},
    Case{"compressed units count the clusters they use", {false, 16 * 4096, true, CompressedUnit}, {{104, 1}}, {}, true,
         Verdict::PartlyOverwritten, 4096, 20},
    Case{"clusters past the volume's end", {false, 40960, false, PastTheEnd}, {}, {}, true, Verdict::Damaged, 0, 0},
    Case{"a run list shorter than the data", {false, 11 * 4096, false, TenAt100}, {}, {}, true, Verdict::Damaged, 0, 0},
    Case{"a run list that broke off", {false, 40960, false, TenAt100, false}, {}, {}, true, Verdict::Damaged, 0, 0},
    Case{"no bitmap and no owner: unknown", {false, 40960, false, TenAt100}, {}, {}, false, Verdict::Unknown, 0, 0},
    Case{"no bitmap, but an owner proves the loss", {false, 40960, false, TenAt100}, {}, {{{100, 10}, 64}}, false,
         Verdict::Overwritten, 40960, 100}),
    [](const auto& info) {
        // GoogleTest takes just letters, digits and underscores in a name, so each other character
        // becomes an underscore. Two behaviours that differ in such characters alone would clash.
        std::string name = info.param.behaviour;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(RecoverabilityReason, UnknownSaysWhyTheBitmapIsMissing)
{
    // Both pointers are null here, the other way to have no bitmap besides a default-built one.
    const VolumeFacts volume{ClusterSize, VolumeClusters, nullptr, nullptr, DamagedRecord6};
    const Recoverability result = JudgeRecoverability({false, 4096, false, TenAt100}, volume);
    EXPECT_EQ(result.Verdict, Verdict::Unknown);
    // The fields not named keep their defaults, so the comparison also demands that the reason
    // carries no byte counts.
    EXPECT_EQ(result.Reason, (VerdictReason{.Why = VerdictWhy::NoBitmap, .Bitmap = DamagedRecord6}));
}

// An image cut short holds only the first bytes of its volume: a file with clusters past its
// end cannot come back whole, whatever $Bitmap says, and the verdict tells so from the
// geometry alone, without a read.
TEST(RecoverabilityPastTheDevice, BytesPastTheImagesEndMakeTheFileUnreadable)
{
    struct DeviceCase {
        const char* behaviour;
        FileLayout file;
        // 0 means the size is not known, and then no cluster counts as past the end.
        std::uint64_t deviceBytes;
        bool allocated; // every cluster in use again
        Verdict verdict;
        std::uint64_t unreadableBytes;
    };
    // An image of 105 clusters lacks 105 to 109 of a run at 100, so 5 clusters are unreadable.
    // Inside the last cluster the file's size decides: with 100 bytes of the file in cluster 102,
    // an image that ends 200 bytes into it lacks nothing, one that ends after 50 lacks 50.
    const DeviceCase cases[] = {
        {"the image holds every cluster", {false, 40960, false, TenAt100}, 110 * ClusterSize, false, Verdict::Intact, 0},
        {"the image ends inside the run", {false, 40960, false, TenAt100}, 105 * ClusterSize, false, Verdict::Unreadable,
         5 * ClusterSize},
        {"the image ends before the run", {false, 40960, false, TenAt100}, 50 * ClusterSize, false, Verdict::Unreadable,
         40960},
        {"the image ends in the last cluster after the file's last byte", {false, 2 * 4096 + 100, false, ThreeAt100},
         102 * ClusterSize + 200, false, Verdict::Intact, 0},
        {"the image ends in the last cluster before the file's last byte", {false, 2 * 4096 + 100, false, ThreeAt100},
         102 * ClusterSize + 50, false, Verdict::Unreadable, 50},
        {"the second fragment lies past the end", {false, 40960, false, TwoRuns}, 200 * ClusterSize, false,
         Verdict::Unreadable, 6 * ClusterSize},
        {"a hole needs no read", {false, 10 * 4096, false, HoleFirst}, 104 * ClusterSize, false, Verdict::Intact, 0},
        {"compressed units count the clusters they use", {false, 16 * 4096, true, CompressedUnit}, 102 * ClusterSize,
         false, Verdict::Unreadable, 3 * ClusterSize},
        {"resident data needs no read", {true, 700, false, {}}, 1, false, Verdict::Intact, 0},
        {"the device's size is not known", {false, 40960, false, TenAt100}, 0, false, Verdict::Intact, 0},
        {"overwritten or not, what the image lacks cannot be read", {false, 40960, false, TenAt100}, 105 * ClusterSize,
         true, Verdict::Unreadable, 5 * ClusterSize},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // The bitmap is all ones or all zeros, so the last row shows that Unreadable wins over
        // Overwritten when both apply.
        std::vector<std::uint8_t> bits((VolumeClusters + 7) / 8, c.allocated ? 0xFF : 0x00);
        const VolumeBitmap bitmap(bits, VolumeClusters);
        VolumeFacts volume{ClusterSize, VolumeClusters, &bitmap, nullptr, {}};
        volume.DeviceBytes = c.deviceBytes;
        const Recoverability result = JudgeRecoverability(c.file, volume);
        EXPECT_EQ(result.Verdict, c.verdict) << result.Reason;
        EXPECT_EQ(result.UnreadableBytes, c.unreadableBytes);
        if (c.verdict == Verdict::Unreadable) {
            // The stored bytes are taken from the result because they are not always the file's
            // size: the compressed row has a size of 16 clusters but stores 5.
            EXPECT_EQ(result.Reason, (VerdictReason{VerdictWhy::BytesPastDeviceEnd, c.unreadableBytes, result.StoredBytes}));
        }
    }
}

// The share is rounded up, so that any loss shows, but never up to the whole while a byte
// is left, nor down to 0% while one is lost.
TEST(RecoverabilityPercent, NeverRoundsAPartToTheWholeOrALossToNothing)
{
    struct PercentCase {
        std::uint64_t stored, overwritten;
        unsigned percent;
    };
    // The rows near UINT64_MAX would wrap if the lost bytes were simply multiplied by 100 in 64
    // bits. For 4096 of 4097 the share is 99.98%, which rounding up alone would turn into 100, so
    // a part is held at 99.
    const PercentCase cases[] = {
        {4097, 4096, 99},       // all but the last byte
        {1'000'000, 999'999, 99},
        {1'000'000, 1, 1},      // one byte of a million
        {UINT64_MAX, 1, 1},
        {UINT64_MAX, UINT64_MAX - 1, 99},
        {200, 100, 50},         // an exact share stays as it is
        {3, 1, 34},             // 33.3...% rounds up
        {4097, 4097, 100},
        {4097, 8192, 100},      // clusters past the size never make more than the whole
        {4097, 0, 0},
        {0, 0, 0},
    };
    for (const PercentCase& c : cases) {
        // The two byte counts are set by hand, without a judged file, so that rows such as 0 of 0,
        // which must not divide by zero, can be tried.
        Recoverability judged;
        judged.StoredBytes = c.stored;
        judged.OverwrittenBytes = c.overwritten;
        EXPECT_EQ(judged.OverwrittenPercent(), c.percent) << c.overwritten << " of " << c.stored;
    }
}

// The byte-at-a-time shortcuts of the bitmap agree with a cluster-by-cluster count.
TEST(VolumeBitmap, StretchesAndCountsAgreeWithEveryCluster)
{
    // A fixed seed gives the same rounds on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::uint8_t> bits(40);
        for (auto& byte : bits) {
            // About a third of the bytes are empty, a third full and a third random, so both
            // whole-byte shortcuts and the mixed case come up, next to one another too.
            const int kind = static_cast<int>(random() % 3);
            byte = kind == 0 ? 0x00 : kind == 1 ? 0xFF : static_cast<std::uint8_t>(random());
        }
        // 40 bytes hold 320 bits but the volume has 300 to 319 clusters, so set bits past its end
        // have to be left out of the count.
        const std::uint64_t clusters = 300 + random() % 20;
        const VolumeBitmap bitmap(bits, clusters);
        // The start can lie at or past the volume's last cluster and the count can be 0; both have
        // to give no clusters and no extents.
        const std::uint64_t first = random() % 320;
        const std::uint64_t count = random() % 200;
        std::uint64_t expected = 0;
        std::vector<ClusterExtent> expectedExtents;
        for (std::uint64_t c = first; c < std::min(first + count, clusters); ++c) {
            if (!((bits[c / 8] >> (c % 8)) & 1U)) continue;
            ++expected;
            // Joins a cluster to the extent that ends right before it, also across bytes: clusters
            // 7 and 8 give one extent {7, 2}. The bitmap has to return such joined extents as
            // well.
            if (!expectedExtents.empty() && expectedExtents.back().End() == c) ++expectedExtents.back().Count;
            else expectedExtents.push_back({c, 1});
        }
        std::vector<ClusterExtent> extents;
        bitmap.AllocatedExtents({first, count}, extents);
        EXPECT_EQ(bitmap.AllocatedIn({first, count}), expected) << first << "+" << count;
        EXPECT_EQ(extents, expectedExtents) << first << "+" << count;
    }
}

// Clusters two deleted records claim: the judged file's (40) and another's. Only those a
// record written after the file holds count, and its owner is named as deleted.
TEST(RecoverabilityDeletedClaims, ClustersALaterDeletedFileTookAreNotIntact)
{
    struct Claim {
        const char* behaviour;
        std::uint64_t owner;
        bool later;
        Verdict verdict;
        std::uint64_t overwrittenBytes;
    };
    const Claim claims[] = {
        {"taken by a file written later", 41, true, Verdict::PartlyOverwritten, 3 * ClusterSize},
        {"held by a file written before", 42, false, Verdict::Intact, 0},
    };
    // All clusters are free and no owner in use is given, so a loss can come from the deleted
    // claims alone.
    const VolumeBitmap freeBitmap(std::vector<std::uint8_t>((VolumeClusters + 7) / 8), VolumeClusters);
    for (const Claim& c : claims) {
        SCOPED_TRACE(c.behaviour);
        ClusterOwnership deleted;
        // The judged file's own run has to be in the map too. Without it the other record's run
        // would overlap nothing, and KeepOverlapping would drop it.
        deleted.Add({100, 10}, 40);
        deleted.Add({105, 3}, c.owner);
        deleted.Seal();
        deleted.KeepOverlapping();
        VolumeFacts volume{ClusterSize, VolumeClusters, &freeBitmap, nullptr, {}};
        volume.DeletedClaims = &deleted;
        // The map also holds the judged file's own claim, so the answer for 40 has to be false or
        // the file would count as overwritten by itself.
        volume.ClaimedLater = [&](std::uint64_t owner) { return owner != 40 && c.later; };
        const Recoverability result = JudgeRecoverability({false, 40960, false, TenAt100}, volume, true);
        EXPECT_EQ(result.Verdict, c.verdict);
        EXPECT_EQ(result.OverwrittenBytes, c.overwrittenBytes);
        if (c.later) {
            // The third value marks the owner as a deleted record. The extent is cut to the shared
            // clusters 105 to 107.
            EXPECT_EQ(result.Owners, (std::vector<OwnedOverlap>{{{105, 3}, 41, true}}));
        } else {
            EXPECT_TRUE(result.Owners.empty());
        }
    }
}

// An existing file's clusters are allocated, and its own record owns them: neither counts
// against it. Only another record in use that claims them too, or an image that ends
// before them, does; a deleted record cannot have taken them from a file that holds them.
TEST(RecoverabilityExisting, OnlyAnotherRecordsClaimCountsAgainstAnExistingFile)
{
    constexpr std::uint64_t Own = 70;
    struct Row {
        const char* behaviour;
        bool existing;
        std::vector<OwnedOverlap> alsoOwned; // besides its own runs
        bool bitmapReadable;
        bool deletedClaimLater;
        std::uint64_t deviceBytes;
        Verdict verdict;
        std::uint64_t overwrittenBytes;
        std::vector<OwnedOverlap> owners;
    };
    const Row rows[] = {
        {"its own clusters and bitmap bits", true, {}, true, false, 0, Verdict::Intact, 0, {}},
        {"the same clusters of a deleted file are taken", false, {}, true, false, 0, Verdict::Overwritten, 40960, {{{100, 10}, Own}}},
        {"another record in use claims two of them", true, {{{104, 2}, 90}}, true, false, 0, Verdict::PartlyOverwritten,
         2 * ClusterSize, {{{104, 2}, 90}}},
        {"no bitmap is no doubt about a file in use", true, {}, false, false, 0, Verdict::Intact, 0, {}},
        {"a deleted record written later took nothing", true, {}, true, true, 0, Verdict::Intact, 0, {}},
        {"the image ends before its last clusters", true, {}, true, false, 105 * ClusterSize, Verdict::Unreadable, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        std::vector<std::uint8_t> bits((VolumeClusters + 7) / 8);
        for (std::uint64_t cluster = 100; cluster < 110; ++cluster) bits[cluster / 8] |= static_cast<std::uint8_t>(1U << (cluster % 8));
        const VolumeBitmap bitmap = row.bitmapReadable ? VolumeBitmap(bits, VolumeClusters) : VolumeBitmap();
        ClusterOwnership inUse;
        // In each row the file's own record owns all ten clusters and, where the bitmap can be
        // read, their bits are set. Unless the judge knows the file exists, that looks like a
        // complete loss.
        inUse.Add({100, 10}, Own);
        for (const OwnedOverlap& owned : row.alsoOwned) inUse.Add(owned.Clusters, owned.OwnerRecord);
        inUse.Seal();
        ClusterOwnership deleted;
        deleted.Add({100, 10}, Own);
        // Record 41 claims the same ten clusters, so both runs survive KeepOverlapping and the
        // judge really meets a later claim in the row that sets one.
        deleted.Add({100, 10}, 41);
        deleted.Seal();
        deleted.KeepOverlapping();
        VolumeFacts volume{ClusterSize, VolumeClusters, &bitmap, &inUse, row.bitmapReadable ? BitmapFault{} : DamagedRecord6};
        volume.DeviceBytes = row.deviceBytes;
        volume.DeletedClaims = &deleted;
        volume.ClaimedLater = [&](std::uint64_t owner) { return owner == 41 && row.deletedClaimLater; };
        FileLayout file{false, 40960, false, TenAt100};
        // Left unset, the file is judged as deleted, and its own number then turns up as the owner
        // that took its clusters, as the second row expects.
        if (row.existing) file.ExistingRecord = Own;
        const Recoverability result = JudgeRecoverability(file, volume, true);
        EXPECT_EQ(result.Verdict, row.verdict) << result.Reason;
        EXPECT_EQ(result.OverwrittenBytes, row.overwrittenBytes);
        EXPECT_EQ(result.Owners, row.owners);
    }
}

// What the deleted records' map keeps: every run that shares a cluster with another run.
TEST(ClusterOwnership, KeepsOnlyTheRunsThatOverlapAnother)
{
    ClusterOwnership ownership;
    ownership.Add({0, 10}, 40);    // alone
    ownership.Add({20, 100}, 41);  // overlaps the next two
    ownership.Add({30, 5}, 42);
    ownership.Add({110, 20}, 43);
    // Run 43 covers 110 to 129, so a run that starts at 130 shares nothing with it. A comparison
    // that took the end as inside the run would wrongly keep 44.
    ownership.Add({130, 5}, 44);   // touches 43 but shares no cluster
    ownership.Add({200, 5}, 45);   // the same clusters twice
    ownership.Add({200, 5}, 46);
    ownership.Seal();
    ownership.KeepOverlapping();
    std::vector<OwnedOverlap> found;
    ownership.Overlaps({0, 1000}, found);
    std::set<std::uint64_t> owners;
    // The set drops repeats and order, so the check is about which owners remain, however their
    // runs are listed.
    for (const OwnedOverlap& o : found) owners.insert(o.OwnerRecord);
    EXPECT_EQ(owners, (std::set<std::uint64_t>{41, 42, 43, 45, 46}));
    // Seven runs were added and 40 and 44 dropped. The owner set cannot show a run kept twice,
    // which this count does.
    EXPECT_EQ(ownership.RunCount(), 5u);
}

TEST(ClusterOwnership, FindsLongRunsThatStartFarBeforeTheQuery)
{
    ClusterOwnership ownership;
    ownership.Add({10, 5}, 40);
    // Ordered by start, record 40's run, which ends at 14, comes between this one and the query. A
    // search that walked back and stopped at the first run ending before the query would miss it.
    ownership.Add({0, 1000}, 41); // a long run starting before everything else
    ownership.Add({600, 10}, 42);
    ownership.Seal();
    std::vector<OwnedOverlap> found;
    ownership.Overlaps({595, 10}, found);
    // Extents are cut to the query, clusters 595 to 604: run 41 fills all ten, run 42 starts at
    // 600 and keeps 5. The order is by the run's start.
    const std::vector<OwnedOverlap> expected = {{{595, 10}, 41}, {{600, 5}, 42}};
    EXPECT_EQ(found, expected);
}

} // namespace
} // namespace velmora
