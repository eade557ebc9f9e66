// A read of the MFT that fails is read again around the failure, and what still cannot be
// read is counted and said, never scanned as zeros: a bad record, a bad sector inside a
// load piece, an image that ends early, and a disk that stops answering.

#include "FakeDevices.h"
#include "FixtureManifest.h"
#include "ScanRun.h"
#include "SyntheticVolume.h"
#include "WholeFile.h"
#include "scan/MFTPieceReader.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

using test::FaultyDevice;

TEST(UnreadableRecords, KeepsFewStretchesAndCountsEveryRecordOnce)
{
    constexpr auto Failed = UnreadableWhy::ReadFailed;
    constexpr auto PastEnd = UnreadableWhy::PastDeviceEnd;
    struct Case {
        const char* name;
        std::vector<UnreadableStretch> added;
        std::vector<UnreadableStretch> kept;
    };
    const Case cases[] = {
        {"sectors that follow each other on the volume join",
         {{10, 11, 5000, 5512, Failed}, {10, 12, 5512, 6024, Failed}, {12, 13, 6024, 7048, Failed}},
         {{10, 13, 5000, 7048, Failed}}},
        {"a record shared by two stretches with a good sector between is counted once",
         {{10, 12, 5000, 6536, Failed}, {11, 13, 7048, 7560, Failed}},
         {{10, 12, 5000, 6536, Failed}, {12, 13, 7048, 7560, Failed}}},
        {"the next extent far away on the volume stays a stretch of its own",
         {{10, 20, 5000, 15240, Failed}, {20, 30, 900000, 910240, Failed}},
         {{10, 20, 5000, 15240, Failed}, {20, 30, 900000, 910240, Failed}}},
        {"another reason does not join", {{10, 20, 5000, 15240, Failed}, {20, 30, 15240, 25480, PastEnd}},
         {{10, 20, 5000, 15240, Failed}, {20, 30, 15240, 25480, PastEnd}}},
        {"one added out of order fills only the gaps",
         {{10, 12, 5000, 7048, Failed}, {20, 22, 15240, 17288, Failed}, {8, 25, 100, 17000, PastEnd}},
         {{8, 10, 100, 17000, PastEnd},
          {10, 12, 5000, 7048, Failed},
          {12, 20, 100, 17000, PastEnd},
          {20, 22, 15240, 17288, Failed},
          {22, 25, 100, 17000, PastEnd}}},
        {"nothing for an empty stretch", {{10, 10, 5000, 5000, Failed}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnreadableRecords unreadable;
        for (const UnreadableStretch& stretch : c.added) unreadable.Add(stretch);
        EXPECT_EQ(unreadable.Stretches(), c.kept);
        std::int64_t count = 0;
        for (std::int64_t record = 0; record < 40; ++record) {
            bool held = false;
            for (const UnreadableStretch& stretch : c.kept) held = held || (record >= stretch.FirstRecord && record < stretch.EndRecord);
            EXPECT_EQ(unreadable.Contains(record), held) << "record " << record;
            count += held ? 1 : 0;
        }
        EXPECT_EQ(unreadable.Count(), count);
    }
}

// The basic fixture volume, its MFT in four extents (records 0-123 from byte 16384,
// 124-139, 140-155 and 156-171 further on), behind a device that fails where a case says.
class UnreadableFixtureMFT : public ::testing::Test {
protected:
    static constexpr std::uint64_t FirstExtent = 4 * 4096;
    static constexpr std::uint64_t SecondExtent = 909 * 4096;

    static std::uint64_t RecordByte(std::int64_t record) { return FirstExtent + static_cast<std::uint64_t>(record) * 1024; }

    void SetUp() override
    {
        const std::string image = test::ReadWholeFile(test::Fixture("basic").ImagePath());
        bytes_.resize(image.size());
        std::memcpy(bytes_.data(), image.data(), image.size());
        test::ScanRun sound;
        sound.Find(std::make_shared<test::RecordingDevice>(bytes_));
        ASSERT_EQ(sound.result.Check, VolumeCheck::Passed);
        ASSERT_TRUE(sound.state.MFT.Unreadable.Empty());
        for (const test::Listed& listed : sound.Listing()) soundListing_[listed.entry.RecordOffset / 1024] = listed;
        ASSERT_TRUE(soundListing_.count(70) && soundListing_.count(71) && soundListing_.count(160));
    }

    std::shared_ptr<FaultyDevice> Faulty(std::shared_ptr<test::RecordingDevice> sound = nullptr) const
    {
        return std::make_shared<FaultyDevice>(sound ? sound : std::make_shared<test::RecordingDevice>(bytes_));
    }

    // The scan lists every file of the sound scan outside `unreadable`, as the sound scan
    // did, and none inside.
    void ExpectListedBut(const test::ScanRun& run, const UnreadableRecords& unreadable) const
    {
        std::map<std::int64_t, test::Listed> listed;
        for (const test::Listed& file : run.Listing()) listed[file.entry.RecordOffset / 1024] = file;
        for (const auto& [record, file] : soundListing_) {
            SCOPED_TRACE("record " + std::to_string(record) + " " + file.name);
            const auto found = listed.find(record);
            if (unreadable.Contains(record)) {
                EXPECT_EQ(found, listed.end()) << "listed from bytes that were not read";
                continue;
            }
            ASSERT_NE(found, listed.end()) << "a file whose record was read is missing";
            EXPECT_EQ(found->second.folder, file.folder);
            EXPECT_EQ(found->second.name, file.name);
            EXPECT_EQ(found->second.entry, file.entry);
        }
        EXPECT_EQ(run.result.Counts.UnreadableCount, unreadable.Count());
        EXPECT_EQ(run.state.MFT.Unreadable.Stretches(), unreadable.Stretches());
        EXPECT_FALSE(run.result.Stopped);
    }

    std::vector<std::byte> bytes_;
    std::map<std::int64_t, test::Listed> soundListing_;
};

TEST_F(UnreadableFixtureMFT, OneUnreadableRecordIsTheOnlyOneMissing)
{
    auto device = Faulty();
    device->BadRanges = {{RecordByte(70), RecordByte(71)}};
    test::ScanRun run;
    run.Find(device);
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    UnreadableRecords expected;
    expected.Add({70, 71, RecordByte(70), RecordByte(71), UnreadableWhy::ReadFailed});
    ExpectListedBut(run, expected);
    EXPECT_EQ(run.result.Counts.UnreadableCount, 1);
}

// One bad sector in the second half of record 71: the piece of 31 clusters is read
// again a sector at a time from the failure on, and only that sector is lost.
TEST_F(UnreadableFixtureMFT, ABadSectorInsideALoadPieceCostsOnlyItsRecord)
{
    auto sound = std::make_shared<test::RecordingDevice>(bytes_);
    auto device = Faulty(sound);
    const std::uint64_t bad = RecordByte(71) + 512;
    device->BadRanges = {{bad, bad + 512}};
    test::ScanRun run;
    run.Find(device);
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    UnreadableRecords expected;
    expected.Add({71, 72, bad, bad + 512, UnreadableWhy::ReadFailed});
    ExpectListedBut(run, expected);

    std::size_t sectorReads = 0;
    for (const auto& read : sound->reads) sectorReads += read.size == 512 && read.offset > bad ? 1 : 0;
    EXPECT_EQ(sectorReads, (RecordByte(124) - bad) / 512 - 1) << "the rest of the piece, one sector at a time";
}

TEST_F(UnreadableFixtureMFT, AnImageThatEndsEarlyCountsTheRecordsPastItsEnd)
{
    auto device = Faulty();
    device->EndsAt = RecordByte(80);
    test::ScanRun run;
    run.Find(device);
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    const std::vector<UnreadableStretch>& stretches = run.state.MFT.Unreadable.Stretches();
    ASSERT_EQ(stretches.size(), 4u) << "one per extent: they lie apart on the volume";
    EXPECT_EQ(stretches[0], (UnreadableStretch{80, 124, RecordByte(80), RecordByte(124), UnreadableWhy::PastDeviceEnd}));
    EXPECT_EQ(stretches[1], (UnreadableStretch{124, 140, SecondExtent, SecondExtent + 16 * 1024, UnreadableWhy::PastDeviceEnd}));
    ExpectListedBut(run, run.state.MFT.Unreadable);
    EXPECT_EQ(run.result.Counts.UnreadableCount, 172 - 80);
}

// The disk stops answering once the first extent is read: every record after it is
// counted, and the files read before are all there.
TEST_F(UnreadableFixtureMFT, ADiskThatStopsAnsweringMidLoadCountsWhatItDidNotRead)
{
    auto counting = std::make_shared<test::RecordingDevice>(bytes_);
    test::ScanRun first;
    first.Find(Faulty(counting));
    std::uint64_t before = 0;
    while (before < counting->reads.size() && counting->reads[before].offset != SecondExtent) ++before;
    ASSERT_LT(before, counting->reads.size()) << "the second extent is read";

    auto device = Faulty();
    device->AnswersReads = before;
    test::ScanRun run;
    run.Find(device);
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    EXPECT_EQ(run.result.Counts.UnreadableCount, 172 - 124);
    for (const UnreadableStretch& stretch : run.state.MFT.Unreadable.Stretches()) {
        EXPECT_EQ(stretch.Why, UnreadableWhy::ReadFailed);
        EXPECT_GE(stretch.FirstRecord, 124);
    }
    ExpectListedBut(run, run.state.MFT.Unreadable);
    EXPECT_TRUE(run.state.BitmapProblem) << "$Bitmap could not be read either";
}

// 1,000 clusters of 512 bytes: eight load pieces of 128 clusters (the last of 104).
class DeadDevice : public ::testing::Test {
protected:
    static constexpr std::uint64_t MFTStart = test::SyntheticVolume::MFTCluster * 512;
    static constexpr std::uint64_t PieceBytes = 128 * 512;

    void SetUp() override
    {
        test::SyntheticVolume volume(500);
        volume.File(30, 5, u"first.txt", 10).File(200, 5, u"third.txt", 10).File(480, 5, u"last.txt", 10);
        sound_ = std::make_shared<test::RecordingDevice>(volume.Build());
    }

    std::shared_ptr<test::RecordingDevice> sound_;
};

// The disk dies as the MFT is read: its block fails, its first piece is tried whole and
// then a sector at a time until 64 fail in a row, three more pieces are tried whole, and
// the rest is not asked for at all.
TEST_F(DeadDevice, IsGivenUpAfterAFewPiecesAndTheRestIsCounted)
{
    test::ScanRun sound;
    sound.Find(sound_);
    std::uint64_t before = 0;
    while (before < sound_->reads.size() && (sound_->reads[before].offset != MFTStart || sound_->reads[before].size != 500 * 1024))
        ++before;
    ASSERT_LT(before, sound_->reads.size()) << "the MFT is read from its start";
    const std::size_t soundReads = sound_->reads.size();

    auto device = std::make_shared<FaultyDevice>(sound_);
    device->AnswersReads = before;
    test::ScanRun run;
    run.Find(device);
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    EXPECT_FALSE(run.Entry("C:\\", "first.txt"));
    EXPECT_EQ(run.result.Counts.UnreadableCount, 500);
    ASSERT_EQ(run.state.MFT.Unreadable.Stretches().size(), 1u);
    EXPECT_EQ(run.state.MFT.Unreadable.Stretches()[0],
              (UnreadableStretch{0, 500, MFTStart, MFTStart + 1000 * 512, UnreadableWhy::ReadFailed}));

    // What the read asked of the dead disk (the block, then its pieces), and at most what
    // the scan asked after it.
    constexpr std::uint64_t LoadAsked = 1 + 1 + MaxFailedSectorsInARow + (DeadPiecesBeforeGivingUp - 1);
    const std::uint64_t asked = device->ReadsAnswered() - before;
    EXPECT_GE(asked, LoadAsked);
    EXPECT_LE(asked, LoadAsked + (soundReads - before)) << "a dead disk is not asked for every piece";
}

// A wide bad stretch inside one piece: 64 sectors in a row fail, the rest of that piece is
// given up, and the next piece is read as usual.
TEST_F(DeadDevice, AWideBadStretchGivesUpTheRestOfItsPieceOnly)
{
    auto device = std::make_shared<FaultyDevice>(sound_);
    const std::uint64_t bad = MFTStart + 20 * 512; // record 10 on
    device->BadRanges = {{bad, bad + 100 * 512}};
    test::ScanRun run;
    run.Find(device);
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    ASSERT_EQ(run.state.MFT.Unreadable.Stretches().size(), 1u);
    EXPECT_EQ(run.state.MFT.Unreadable.Stretches()[0],
              (UnreadableStretch{10, 64, bad, MFTStart + PieceBytes, UnreadableWhy::ReadFailed}));
    EXPECT_FALSE(run.Entry("C:\\", "first.txt"));
    EXPECT_TRUE(run.Entry("C:\\", "third.txt"));
    EXPECT_TRUE(run.Entry("C:\\", "last.txt"));
}

} // namespace
} // namespace velmora
