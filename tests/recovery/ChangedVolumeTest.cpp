#include "RestoreFixture.h"
#include "ScanRun.h"
#include "SyntheticVolume.h"
#include "platform/FileVolumeDevice.h"
#include "scan/LoadedRecords.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace velmora {
namespace {

using test::RecordBuilder;

std::vector<std::byte> Text(const std::string& text)
{
    std::vector<std::byte> bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

RecordBuilder DeletedFile(const std::u16string& name, const std::string& data)
{
    RecordBuilder record(1024);
    record.Sequence(2).StandardInformation(test::WinterNoonUtc).FileName(5, 5, name).Resident(0x80, Text(data));
    return record;
}

// The volume changes between Find and Restore: a listed record now holds another file.
// The MFT of 5 MiB is mapped from the image, so its pages show the change; the restore
// must notice and write nothing from the new content.
TEST(ChangedVolume, ARecordRewrittenAfterTheScanIsNotRestored)
{
    constexpr std::int64_t Records = 5 * 1024;
    test::SyntheticVolume volume(Records, 1024, 512, 8);
    volume.Record(100, DeletedFile(u"changed.txt", "what the scan saw"));
    volume.Record(101, DeletedFile(u"kept.txt", "still the same"));
    test::TempFolder work;
    const std::string image = work / "volume.img";
    volume.WriteTo(image);
    test::ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(image));
    ASSERT_TRUE(run.Entry("C:\\", "changed.txt"));
    ASSERT_TRUE(run.Entry("C:\\", "kept.txt"));

    // Another file takes record 100 on the volume, under the same name.
    const auto replacement = DeletedFile(u"changed.txt", "a new, unrelated file").Build();
    const int fd = ::open(image.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const off_t at = test::SyntheticVolume::MFTCluster * volume.ClusterBytes() + 100 * 1024;
    ASSERT_EQ(::pwrite(fd, replacement.data(), replacement.size(), at), static_cast<ssize_t>(replacement.size()));
    ::close(fd);

    test::TempFolder out;
    test::RestoreTestHost host;
    const auto result = RestoreFiles(run.state, host, out.Path().string(),
                                     {{u"C:\\", u"changed.txt", 0, {}}, {u"C:\\", u"kept.txt", 1, {}}});
    EXPECT_EQ(result.Outcomes(), (std::vector<ItemOutcome>{ItemOutcome::ChangedSinceScan, ItemOutcome::Exact}));
    EXPECT_EQ(test::FolderNames(out.Path()), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(test::ReadWholeFile(out / "kept.txt"), "still the same");
}

// The image is cut short after the scan: the pages of listed records past the cut read
// as zeros now. That is no change on the volume but bytes that can no longer be read,
// and the restore says so instead of "changed since the scan".
TEST(ChangedVolume, ARecordWhosePagesWereLostSinceTheScanIsUnreadableNotChanged)
{
    constexpr std::int64_t Records = 5 * 1024;
    test::SyntheticVolume volume(Records, 1024, 512, 8);
    volume.Record(100, DeletedFile(u"kept.txt", "still the same"));
    volume.Record(4000, DeletedFile(u"lost.txt", "past the cut"));
    test::TempFolder work;
    const std::string image = work / "volume.img";
    volume.WriteTo(image);
    test::ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(image));
    ASSERT_TRUE(run.Entry("C:\\", "lost.txt"));
    ASSERT_TRUE(run.state.MFT.Unreadable.Empty());

    const off_t cut = test::SyntheticVolume::MFTCluster * volume.ClusterBytes() + 2000 * 1024;
    ASSERT_EQ(::truncate(image.c_str(), cut), 0);

    test::TempFolder out;
    test::RestoreTestHost host;
    const auto result = RestoreFiles(run.state, host, out.Path().string(),
                                     {{u"C:\\", u"lost.txt", 0, {}}, {u"C:\\", u"kept.txt", 1, {}}});
    EXPECT_EQ(result.Outcomes(), (std::vector<ItemOutcome>{ItemOutcome::Unreadable, ItemOutcome::Exact}));
    std::vector<std::byte> record;
    EXPECT_EQ(ReadLoadedRecord(run.state, 4000, record).Problem, RecordReadProblem::Unreadable);
    EXPECT_EQ(ReadLoadedRecord(run.state, 100, record).Problem, RecordReadProblem::None);
}

} // namespace
} // namespace velmora
