/*
 * Checks that ReadFileStart returns the first bytes of a listed file, or the reason there are
 * none. Two tests scan a fixture image with ScanRun and read through the state this leaves; the
 * others build a small RestoreScene, whose device records its reads and can refuse some. In both,
 * the results must hold a line for the file before it is read, since the line's value leads to the
 * MFT record and the record to the data.
 */
#include "FixtureManifest.h"
#include "RestoreFixture.h"
#include "ScanRun.h"
#include "Sha256.h"
#include "platform/FileVolumeDevice.h"
#include "recovery/FileListRows.h"
#include "recovery/FileStart.h"
#include "scan/ResultEntry.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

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
    // Record numbers tie the rows to the manifest, because several files can share one path.
    std::map<std::int64_t, const test::ManifestFile*> byRecord;
    for (const auto& file : fixture.files) byRecord[file.record] = &file;

    int checked = 0;
    for (const auto& section : run.state.Results.SectionNames()) {
        for (const FileRow& row : FileListRows(run.state.Results, section)) {
            // A row holds the byte offset of its record in the MFT, so dividing by the record size
            // gives the number: 40960 / 1024 is record 40. A row the manifest does not know makes
            // at() throw, which fails the test.
            const test::ManifestFile* file = byRecord.at(row.RecordOffset / fixture.mftRecordSize);
            SCOPED_TRACE(file->path);
            // INT64_MAX sets no limit, so the file's own size ends the read. The record offset
            // goes along because one name can have several rows in a section.
            const FileStart whole = ReadFileStart(run.state, section, row.Name, row.RecordOffset, INT64_MAX);
            ASSERT_EQ(whole.Problem, ItemOutcome::Exact);
            EXPECT_EQ(whole.FileSize, file->size);
            EXPECT_EQ(test::Sha256Hex(whole.Bytes), file->sha256);
            EXPECT_TRUE(whole.Zeros.empty());

            // 4097 is eight 512-byte sectors and one byte, so the cut falls inside a sector and a
            // result rounded to whole sectors would fail.
            const FileStart start = ReadFileStart(run.state, section, row.Name, row.RecordOffset, 4097);
            ASSERT_EQ(start.Problem, ItemOutcome::Exact);
            EXPECT_EQ(start.FileSize, file->size);
            // A file shorter than 4097 bytes comes back whole; without the minimum the comparison
            // would run past the end of whole.Bytes.
            const auto cut = std::min<std::size_t>(4097, whole.Bytes.size());
            EXPECT_TRUE(std::equal(start.Bytes.begin(), start.Bytes.end(), whole.Bytes.begin(), whole.Bytes.begin() + cut) &&
                        start.Bytes.size() == cut);
            ++checked;
        }
    }
    // Together with at() above this catches files the scan left out, which the loops alone would
    // pass over.
    EXPECT_EQ(checked, static_cast<int>(fixture.files.size()));
}

// What cannot be read says why, as a restore would.
TEST(FileStart, SaysWhyNothingCanBeRead)
{
    const auto fixture = test::Fixture("basic");
    test::ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    const std::int64_t recordSize = fixture.mftRecordSize;
    // These two lines are added after the scan. Record 30 can be reached but is not accepted as
    // one the scan saw, while record 999999 lies past the loaded MFT; that is why the two outcomes
    // differ.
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
        // With 0 as the record offset the line is found by its name alone.
        const FileStart start = ReadFileStart(run.state, u"C:\\", c.name, 0, 100);
        EXPECT_EQ(start.Problem, c.problem) << ToUtf8(c.name);
        EXPECT_TRUE(start.Bytes.empty());
    }
}

using test::RestoreScene;

std::string AsString(const std::vector<std::byte>& bytes)
{
    // The length is passed because the bytes can hold NULs, at which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// What the preview shows of a file its record holds: the bytes as they are, control
// bytes included.
TEST(FileStart, ResidentBytesAreTheRecordsBytes)
{
    RestoreScene scene;
    // The length 7 keeps the bytes after the embedded NUL; without it the string would stop after
    // "a\r\nb".
    const std::string data("a\r\nb\0\x1e\xff", 7);
    scene.ListResident(40, u"note.txt", data);
    const FileStart start = ReadFileStart(scene.state, RestoreScene::Root, u"note.txt", 0, 4096);
    ASSERT_EQ(start.Problem, ItemOutcome::Exact);
    EXPECT_EQ(AsString(start.Bytes), data);
    EXPECT_EQ(start.FileSize, 7);
    EXPECT_TRUE(start.Zeros.empty());
    for (const auto& read : scene.device->reads)
        EXPECT_EQ(read.offset, RestoreScene::MFTCluster * RestoreScene::ClusterBytes + 40 * RestoreScene::RecordSize)
            << "a resident file reads nothing but its record";
}

// A non-resident file's first clusters follow its runs, however far apart, and stop
// where asked; a read that fails is named as zeros, never shown silently.
TEST(FileStart, NonResidentIsTheFirstClustersOfItsRunsWithFailedReadsNamed)
{
    constexpr auto Cluster = static_cast<std::int64_t>(RestoreScene::ClusterBytes);
    RestoreScene scene;
    // The size needs four clusters. The runs give cluster 10 first and then clusters 30 to 34, so
    // the file's second cluster is volume cluster 30.
    scene.ListRuns(40, u"log.txt", 3 * Cluster + 100, {{10, 1}, {30, 5}});
    const std::string expected = scene.VolumeBytes(10, Cluster) + scene.VolumeBytes(30, Cluster);

    const FileStart start = ReadFileStart(scene.state, RestoreScene::Root, u"log.txt", 0, 2 * Cluster);
    ASSERT_EQ(start.Problem, ItemOutcome::Exact);
    EXPECT_EQ(start.FileSize, 3 * Cluster + 100);
    EXPECT_EQ(AsString(start.Bytes), expected);
    EXPECT_TRUE(start.Zeros.empty());
    // Below the MFT a read must end by the start of cluster 11 or stay within cluster 30. Reading
    // on through the rest of the five-cluster run would cost time on a slow disk for bytes nobody
    // asked for.
    for (const auto& read : scene.device->reads)
        EXPECT_TRUE(read.offset >= RestoreScene::MFTCluster * RestoreScene::ClusterBytes ||
                    read.offset + read.size <= 11 * RestoreScene::ClusterBytes ||
                    (read.offset >= 30 * RestoreScene::ClusterBytes && read.offset + read.size <= 31 * RestoreScene::ClusterBytes))
            << "read at " << read.offset << " beyond what was asked";

    const std::uint64_t bad = 10 * RestoreScene::ClusterBytes;
    // Two half-open ranges overlap when each starts before the other ends, so a large read that
    // merely touches the bad sector is refused as well. The reader has to retry in smaller pieces
    // to save the rest of the cluster.
    scene.device->refuse = [&](std::uint64_t offset, std::size_t size) { return offset < bad + 512 && bad < offset + size; };
    const FileStart faulty = ReadFileStart(scene.state, RestoreScene::Root, u"log.txt", 0, 2 * Cluster);
    ASSERT_EQ(faulty.Problem, ItemOutcome::Exact);
    // The range counts from the start of the file, not of the volume: 512 bytes at offset 0,
    // although the bad sector lies at cluster 10. The outcome stays Exact, so a caller has to look
    // at Zeros too.
    ASSERT_EQ(faulty.Zeros, (std::vector<ZeroRange>{{0, 512, ZeroReason::UnreadableSectors}}));
    EXPECT_EQ(AsString(faulty.Bytes), std::string(512, '\0') + expected.substr(512));
}

// A file whose start cannot be read says why, as a restore of it would.
TEST(FileStart, SaysWhyAFileOfTheScanCannotBeRead)
{
    struct Case {
        const char* what;
        std::string value;
        ItemOutcome problem;
    };
    // An empty value here means that no line is written at all. The multiples of 1024 are record
    // offsets: 41 and 42 are set up below, and 64 lies outside the scene's MFT.
    const Case cases[] = {
        {"no line", "", ItemOutcome::NoEntry},
        {"no #", "40960", ItemOutcome::NoEntry},
        {"an offset that is no number", "x#5#", ItemOutcome::NoEntry},
        {"offset 0", "0#5#", ItemOutcome::NoEntry},
        {"a record outside the MFT", MakeEntryValue(64 * 1024, 5, ""), ItemOutcome::Unreadable},
        {"non-resident data without runs", MakeEntryValue(41 * 1024, 5000, ""), ItemOutcome::NoData},
        {"an empty file", MakeEntryValue(42 * 1024, 0, ""), ItemOutcome::NoData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreScene scene;
        scene.ListResident(40, u"good.txt", "hello");
        scene.ListRuns(41, u"norun.bin", 5000, {});
        scene.ListResident(42, u"empty.txt", "");
        // Clearing removes the lines but keeps the records and what the scene knows of them, so
        // the line for "f" is the single way in.
        scene.state.Results.Clear();
        if (!c.value.empty()) scene.state.Results.Write(RestoreScene::Root, u"f", c.value);
        const FileStart start = ReadFileStart(scene.state, RestoreScene::Root, u"f", 0, 4096);
        EXPECT_EQ(start.Problem, c.problem);
        EXPECT_TRUE(start.Bytes.empty());
        // The same line with a usable entry reads the file.
        scene.state.Results.Write(RestoreScene::Root, u"f", MakeEntryValue(40 * 1024, 5, ""));
        // Line "f" gives the bytes stored for good.txt: the offset in the value picks the record.
        // It also shows that the failure above came from the entry and not from the scene.
        EXPECT_EQ(AsString(ReadFileStart(scene.state, RestoreScene::Root, u"f", 0, 4096).Bytes), "hello");
    }
}

} // namespace
} // namespace velmora
