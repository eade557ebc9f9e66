#include "FixtureManifest.h"
#include "ScanRun.h"
#include "Sha256.h"
#include "platform/FileVolumeDevice.h"
#include "recovery/FileListRows.h"
#include "recovery/FileStart.h"
#include "scan/ResultEntry.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

// Read whole, every listed file of the volume with sparse, compressed and versioned files
// gives the bytes the driver wrote; read in part, the same bytes cut short.
TEST(FileStart, IsTheFilesDataAsARestoreWritesIt)
{
    const auto fixture = test::Fixture("restore");
    test::ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    std::map<std::int64_t, const test::ManifestFile*> byRecord;
    for (const auto& file : fixture.files) byRecord[file.record] = &file;

    int checked = 0;
    for (const auto& section : run.state.Results.SectionNames()) {
        for (const FileRow& row : FileListRows(run.state.Results, section)) {
            const test::ManifestFile* file = byRecord.at(row.RecordOffset / fixture.mftRecordSize);
            SCOPED_TRACE(file->path);
            const FileStart whole = ReadFileStart(run.state, section, row.Name, row.RecordOffset, INT64_MAX);
            ASSERT_EQ(whole.Problem, ItemOutcome::Exact);
            EXPECT_EQ(whole.FileSize, file->size);
            EXPECT_EQ(test::Sha256Hex(whole.Bytes), file->sha256);
            EXPECT_TRUE(whole.Zeros.empty());

            const FileStart start = ReadFileStart(run.state, section, row.Name, row.RecordOffset, 4097);
            ASSERT_EQ(start.Problem, ItemOutcome::Exact);
            EXPECT_EQ(start.FileSize, file->size);
            const auto cut = std::min<std::size_t>(4097, whole.Bytes.size());
            EXPECT_TRUE(std::equal(start.Bytes.begin(), start.Bytes.end(), whole.Bytes.begin(), whole.Bytes.begin() + cut) &&
                        start.Bytes.size() == cut);
            ++checked;
        }
    }
    EXPECT_EQ(checked, static_cast<int>(fixture.files.size()));
}

// What cannot be read says why, as a restore would.
TEST(FileStart, SaysWhyNothingCanBeRead)
{
    const auto fixture = test::Fixture("basic");
    test::ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    const std::int64_t recordSize = fixture.mftRecordSize;
    run.state.Results.Write(u"C:\\", u"unseen.txt", MakeEntryValue(30 * recordSize, 10, ""));
    run.state.Results.Write(u"C:\\", u"outside.txt", MakeEntryValue(999999 * recordSize, 10, ""));
    struct Case {
        std::u16string name;
        ItemOutcome problem;
    };
    const Case cases[] = {
        {u"not listed.txt", ItemOutcome::NoEntry},
        {u"unseen.txt", ItemOutcome::ChangedSinceScan},
        {u"outside.txt", ItemOutcome::Unreadable},
    };
    for (const Case& c : cases) {
        const FileStart start = ReadFileStart(run.state, u"C:\\", c.name, 0, 100);
        EXPECT_EQ(start.Problem, c.problem) << ToUtf8(c.name);
        EXPECT_TRUE(start.Bytes.empty());
    }
}

} // namespace
} // namespace velmora
