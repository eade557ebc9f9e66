#include "FixtureManifest.h"
#include "ReasonPrinting.h"
#include "ScanRun.h"
#include "platform/FileVolumeDevice.h"
#include "scan/BlockParse.h"
#include "scan/FileVerdict.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The file list judges a file from what the scan decoded of its data; judged from its
// record read again from the volume, every listed file of every fixture gets the same
// verdict, reason, owners and streams.
TEST(ListedLayouts, TheScansDecodeJudgesAsTheRecordReadAgainDoes)
{
    std::size_t fromLayouts = 0;
    for (const auto& fixture : test::AllFixtures()) {
        SCOPED_TRACE(fixture.volume);
        test::ScanRun run;
        run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
        ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
        for (const auto& listed : run.Listing()) {
            const std::int64_t offset = listed.entry.RecordOffset;
            SCOPED_TRACE("record offset " + std::to_string(offset));
            std::vector<NamedStream> scannedStreams;
            std::vector<NamedStream> readStreams;
            VerdictOptions scannedOptions{.WithOwners = true, .NamedStreams = &scannedStreams};
            VerdictOptions readOptions{.WithOwners = true, .NamedStreams = &readStreams};
            const std::string& name = listed.name;
            const Recoverability scanned = JudgeListedFile(run.state, offset, name, scannedOptions);
            const Recoverability read = JudgeListedRecord(run.state, ReadListedRecord(run.state, offset), name, readOptions);
            if (run.state.Layouts.Find(offset)) ++fromLayouts;
            EXPECT_EQ(scanned.Verdict, read.Verdict);
            EXPECT_EQ(scanned.Reason, read.Reason);
            EXPECT_EQ(scanned.StoredBytes, read.StoredBytes);
            EXPECT_EQ(scanned.OverwrittenBytes, read.OverwrittenBytes);
            EXPECT_EQ(scanned.UnreadableBytes, read.UnreadableBytes);
            EXPECT_EQ(scanned.Owners, read.Owners);
            EXPECT_EQ(scanned.Encrypted, read.Encrypted);
            ASSERT_EQ(scannedStreams.size(), readStreams.size());
            for (std::size_t i = 0; i < readStreams.size(); ++i) {
                EXPECT_EQ(scannedStreams[i].Name, readStreams[i].Name);
                EXPECT_EQ(scannedStreams[i].Size, readStreams[i].Size);
            }
        }
    }
    EXPECT_GT(fromLayouts, 0u) << "the list judges from the scan's decode";
}

// A created time goes into a listed file's summary in 64 bits and comes back whole.
TEST(ListedLayouts, ACreatedTimeComesBackFromItsSummaryWhole)
{
    const LocalDateTime cases[] = {
        {1601, 1, 1, 0, 0, 0, 0},
        {2026, 12, 31, 23, 59, 60, 999},
        {30828, 9, 14, 2, 48, 5, 477},
        {1999, 6, 15, 12, 30, 45, 1},
    };
    for (const LocalDateTime& time : cases) EXPECT_EQ(UnpackDateTime(PackDateTime(time)), time) << time.Year;
}

} // namespace
} // namespace velmora
