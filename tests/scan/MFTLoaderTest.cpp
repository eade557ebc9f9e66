/*
 * Checks how much of the MFT a scan loads, how it reads it and what a stop or a refused read does
 * to the result. The first two tests call the memory arithmetic directly, with tables of sizes.
 * The others run a whole scan over a SyntheticVolume held by a RecordingDevice, whose list of
 * reads shows which requests were made. Stops are set off from the host's callbacks, by clearing
 * ScanActive while the scan is under way.
 */
#include "FakeDevices.h"
#include "ScanRun.h"
#include "SyntheticVolume.h"
#include "scan/LoadBudget.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr std::int64_t MiB = 1024 * 1024;

TEST(MFTLoadLimit, TheWholeMFTWhenItFitsInMemory)
{
    struct Case {
        const char* name;
        std::int64_t mft;
        std::int64_t available;
        std::int64_t limit;
    };
    // The limit is the available memory less 200 MiB, and no more than the MFT: 1024 - 200 = 824
    // MiB, 210 - 200 = 10 MiB. At 190 MiB nothing is left after the reserve, and the limit is 128
    // MiB instead.
    const Case cases[] = {
        {"600 MiB MFT, 2 GiB available", 600 * MiB, 2048 * MiB, 600 * MiB},
        {"3 GiB MFT, 4 GiB available", 3072 * MiB, 4096 * MiB, 3072 * MiB},
        {"1.5 GiB MFT, 1 GiB available", 1536 * MiB, 1024 * MiB, 824 * MiB},
        {"300 MiB MFT, 210 MiB available", 300 * MiB, 210 * MiB, 10 * MiB},
        {"300 MiB MFT, 190 MiB available", 300 * MiB, 190 * MiB, 128 * MiB},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MFTLoadLimit(c.mft, static_cast<std::uint64_t>(c.available)), c.limit) << c.name;
}

// A cut MFT loses its end and nothing in between, so every loaded record keeps its number.
TEST(FitMFTToMemory, CutsTheEndOnly)
{
    struct Case {
        const char* name;
        std::vector<DataRun> extents;
        std::int64_t clusterBytes;
        std::int64_t available;
        std::int64_t budget;
        std::vector<DataRun> fitted;
        std::int64_t load;
    };
    constexpr std::int64_t c4k = 4096;
    // The 200 MiB reserve applies here too, and the result is rounded down to whole clusters. 1024
    // - 200 = 824 MiB is 210,944 clusters of 4 KiB but only one of 512 MiB. 8192 - 200 = 7992 MiB
    // is 499 clusters of 16 MiB: 5 from the first extent, 494 from the second, and the third goes.
    // A budget of 0 sets no limit; one of 150 * 4096 + 100 bytes gives 150 clusters.
    const Case cases[] = {
        {"fits as it is", {{100, 1000}, {5000, 50}}, c4k, 8192 * MiB, 0, {{100, 1000}, {5000, 50}}, 1050 * c4k},
        {"600 MiB with 2 GiB available: all of it", {{10, 100'000}, {200'000, 3'600}, {300'000, 50'000}}, c4k,
         2048 * MiB, 0, {{10, 100'000}, {200'000, 3'600}, {300'000, 50'000}}, 153'600 * c4k},
        // 590 MiB available leaves 390 MiB: 99,840 clusters of 4 KiB.
        {"600 MiB with 590 MiB available: the last extent shortened", {{10, 50'000}, {200'000, 3'600}, {300'000, 100'000}},
         c4k, 590 * MiB, 0, {{10, 50'000}, {200'000, 3'600}, {300'000, 46'240}}, 99'840 * c4k},
        {"the first extent alone too large", {{10, 600'000}, {700'000, 10}}, c4k, 1024 * MiB, 0, {{10, 210'944}},
         210'944 * c4k},
        {"never below one cluster", {{10, 2}, {20, 1}}, 512 * MiB, 1024 * MiB, 0, {{10, 1}}, 1 * 512 * MiB},
        {"damaged: huge extents everywhere", {{10, 5}, {20, INT32_MAX}, {30, INT32_MAX}}, 16 * MiB, 8192 * MiB, 0,
         {{10, 5}, {20, 494}}, 499 * 16 * MiB},
        {"a budget below what memory allows", {{10, 100}, {500, 100}}, c4k, 8192 * MiB, 150 * c4k + 100,
         {{10, 100}, {500, 50}}, 150 * c4k},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto extents = c.extents;
        std::int64_t whole = 0;
        // Two extents of INT32_MAX clusters of 16 MiB come to about 2^56 bytes, which needs the
        // 64-bit sum.
        for (const auto& extent : c.extents) whole += extent.Count * c.clusterBytes;
        const MFTFit fit = FitMFTToMemory(extents, c.clusterBytes, static_cast<std::uint64_t>(c.available), c.budget);
        EXPECT_EQ(extents, c.fitted);
        EXPECT_EQ(fit.LoadBytes, c.load);
        EXPECT_EQ(fit.WholeBytes, whole);
        for (const auto& extent : extents) EXPECT_GE(extent.Count, 1);
    }
}

// A scan of a cut MFT lists what lies before the cut under its own record number and
// says how many records it left out.
TEST(MFTRead, ACutMFTKeepsEveryRecordNumberAndSaysItWasCut)
{
    test::SyntheticVolume volume(500);
    volume.Folder(40, 5, u"kept");
    volume.File(60, 40, u"before.txt", 10);
    volume.File(300, 40, u"after.txt", 10);
    volume.File(450, 5, u"far.txt", 10);
    test::ScanRun run;
    // 200 KiB holds records 0 to 199 of 1 KiB each, so before.txt at 60 is loaded, while 300 and
    // 450 are cut off.
    run.state.MFTLoadBudget = 200 * 1024;
    run.Find(std::make_shared<test::RecordingDevice>(volume.Build()));
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    EXPECT_TRUE(run.state.MFT.WasCut());
    EXPECT_EQ(run.state.MFT.RecordsIn(run.state.MFT.MFTLoadSize), 200);
    EXPECT_EQ(run.state.MFT.RecordsIn(run.state.MFT.MFTWholeSize), 500);
    const auto before = run.Entry("C:\\kept\\", "before.txt");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->entry.RecordOffset, 60 * 1024);
    EXPECT_FALSE(run.Entry("C:\\kept\\", "after.txt"));
    EXPECT_FALSE(run.Entry("C:\\", "far.txt"));
}

// One MFT extent of 1,000 clusters of 512 bytes (500 records of 1 KiB).
test::SyntheticVolume ThousandClusterMFT()
{
    test::SyntheticVolume volume(500);
    volume.File(30, 5, u"a.txt", 10);
    return volume;
}

// An MFT of 2.5 MiB: three blocks, the last one short.
test::SyntheticVolume ThreeBlockMFT()
{
    test::SyntheticVolume volume(2560);
    volume.File(30, 5, u"a.txt", 10).File(2500, 5, u"z.txt", 10);
    return volume;
}

TEST(MFTRead, ReadsTheMFTInBlocksOf1MiBWithGaugeSteps)
{
    auto device = std::make_shared<test::RecordingDevice>(ThreeBlockMFT().Build());
    test::ScanRun run;
    run.Find(device);
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    EXPECT_EQ(run.state.MFT.MFTLoadSize, 2560 * 1024);
    EXPECT_TRUE(run.Entry("C:\\", "a.txt"));
    EXPECT_TRUE(run.Entry("C:\\", "z.txt"));

    std::vector<std::pair<std::uint64_t, std::size_t>> mftReads;
    // Leaves out the small reads, such as that of the boot sector, so that just the MFT blocks
    // remain.
    for (const auto& read : device->reads)
        if (read.size >= 64 * 1024) mftReads.push_back({read.offset, read.size});
    const std::uint64_t start = 4 * 512;
    EXPECT_EQ(mftReads, (std::vector<std::pair<std::uint64_t, std::size_t>>{
                            {start, 1 << 20}, {start + (1 << 20), 1 << 20}, {start + (2 << 20), 512 * 1024}}));
    // Three blocks take the gauge to 90 in steps of 30; the short last block counts as much as a
    // full one. Measured by bytes, the first step would be 36.
    EXPECT_EQ(run.host.gauge, (std::vector<int>{0, 30, 60, 90, 93, 96, 100}));
}

TEST(MFTRead, AnMFTSmallerThanABlockIsOneRead)
{
    test::SyntheticVolume volume(50); // 100 clusters
    auto device = std::make_shared<test::RecordingDevice>(volume.Build());
    test::ScanRun run;
    run.Find(device);
    // 50 records of 1 KiB are the 100 sectors looked for here, from cluster 4 on.
    const auto mftReads = std::count_if(device->reads.begin(), device->reads.end(),
                                        [](const auto& read) { return read.offset == 4u * 512 && read.size == 100u * 512; });
    EXPECT_EQ(mftReads, 1);
}

TEST(MFTRead, StopDuringTheFlushReadsNoMFT)
{
    auto device = std::make_shared<test::RecordingDevice>(ThousandClusterMFT().Build());
    test::ScanRun run;
    struct StoppingHost : test::ScanTestHost {
        ScanState* state = nullptr;
        void FlushMemory(std::int32_t blocks, const std::function<void()>& pump) override
        {
            // The flush runs to its end first; the flag is cleared between it and the first MFT
            // read, where the scan has to look at it again.
            ScanTestHost::FlushMemory(blocks, pump);
            state->ScanActive = false; // a Stop confirmed while the flush pumped
        }
    };
    StoppingHost host;
    host.state = &run.state;
    Volume volume{"C:", device, {}};
    const auto result = CheckAndScanVolume(run.state, host, host, volume);
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.Counts.DeletedCount, 0);
    // The whole MFT would be one read of 512,000 bytes, well above this threshold of 51,200.
    const auto mftReads = std::count_if(device->reads.begin(), device->reads.end(),
                                        [](const auto& read) { return read.size >= 512 * 100; });
    EXPECT_EQ(mftReads, 0);
    EXPECT_FALSE(run.state.ScanActive); // the scan still comes to its end
}

TEST(MFTRead, StopDuringTheReadEndsTheScanWithNothingListed)
{
    auto device = std::make_shared<test::RecordingDevice>(ThreeBlockMFT().Build());
    test::ScanRun run;
    // Stops once a full 1 MiB block has been read. Record 30, a.txt, is in that block, yet the
    // listing must stay empty. An MFT of several blocks is needed for the stop to fall between two
    // reads.
    run.host.onPump = [&] {
        const auto blocks = std::count_if(device->reads.begin(), device->reads.end(),
                                          [](const auto& read) { return read.size == 1 << 20; });
        if (blocks >= 1) run.state.ScanActive = false;
    };
    run.Find(device);
    EXPECT_TRUE(run.result.Stopped);
    EXPECT_EQ(run.Listing().size(), 0u);
    EXPECT_FALSE(run.state.ScanActive);
}

// A piece the device refuses whole is read again a sector at a time: nothing is lost.
TEST(MFTRead, APieceRefusedWholeIsReadAgainSectorBySector)
{
    test::SyntheticVolume volume(500);
    volume.File(30, 5, u"early.txt", 10).Folder(301, 5, u"later").File(300, 301, u"late.txt", 10);
    // The refusal matches one offset and one size, so the same 500 KiB asked for in sectors of 512
    // bytes get through, and no range may be left marked unreadable.
    auto device = std::make_shared<test::RecordingDevice>(volume.Build());
    // The block that holds the whole MFT cannot be read in one request.
    device->refuse = [](std::uint64_t offset, std::size_t size) { return offset == 4 * 512 && size == 500 * 1024; };
    test::ScanRun run;
    run.Find(device);
    EXPECT_TRUE(run.Entry("C:\\", "early.txt"));
    EXPECT_TRUE(run.Entry("C:\\later\\", "late.txt"));
    EXPECT_TRUE(run.state.MFT.Unreadable.Empty());
    EXPECT_EQ(run.result.Counts.UnreadableCount, 0);
}

} // namespace
} // namespace velmora
