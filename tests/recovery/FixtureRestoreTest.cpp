/*
 * Restores deleted files from fixture volume images and compares the output with the hashes in the
 * manifest. In each test ScanRun::Find first fills a ScanState, RestoreItems are then made from
 * its result lines or written by hand, and RestoreFiles writes them into a temporary folder.
 * Reports come back in the order of the items, which is how the tests pair an output with its
 * manifest entry. Two tests take something away, the bitmap's clusters before the scan or an
 * extension record after it, to see what the restore still gives and how it reports the loss.
 */
#include "ExtensionRecords.h"
#include "FakeDevices.h"
#include "FixtureManifest.h"
#include "ReasonPrinting.h"
#include "RestoreFixture.h"
#include "RunCommand.h"
#include "ScanRun.h"
#include "Sha256.h"
#include "platform/FileVolumeDevice.h"
#include "recovery/FileListRows.h"
#include "scan/LoadedRecords.h"
#include "text/Utf.h"
#include "volume/StreamLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace velmora {
namespace {

// C:\deep\l1\ -> {"deep", "l1"}
std::vector<std::u16string> BelowDrive(const std::u16string& section)
{
    std::vector<std::u16string> parts;
    std::size_t start = section.find(u'\\') + 1;
    for (auto end = section.find(u'\\', start); end != std::u16string::npos; end = section.find(u'\\', start)) {
        parts.push_back(section.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Every listed file, each going into its folder path.
std::vector<RestoreItem> EveryListedFile(const ScanState& state)
{
    std::vector<RestoreItem> items;
    for (const auto& section : state.Results.SectionNames()) {
        // The rows of a section share its folder path, so that is worked out once. The record
        // offset is carried over from the row because the name alone does not tell two versions of
        // a file apart.
        const auto rows = FileListRows(state.Results, section);
        const auto folders = BelowDrive(section);
        for (std::size_t i = 0; i < rows.size(); ++i)
            items.push_back({section, rows[i].Name, static_cast<std::int64_t>(i + 1), folders, rows[i].RecordOffset});
    }
    return items;
}

// Every listed file of every fixture volume, restored in its folder path, against what
// the real driver wrote.
TEST(FixtureRestore, EveryListedFileComesOutAsTheDriverWroteIt)
{
    const auto fixtures = test::AllFixtures();
    ASSERT_FALSE(fixtures.empty());
    // Gathers the kinds of files that came back intact, so that the test fails if the fixtures
    // stop covering one of the six.
    std::set<std::string> kindsSeen;
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.volume);
        test::ScanRun run;
        run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
        ASSERT_EQ(run.result.Check, VolumeCheck::Passed);

        const std::vector<RestoreItem> items = EveryListedFile(run.state);
        ASSERT_FALSE(items.empty());

        test::TempFolder out;
        test::RestoreTestHost host;
        RestoreOptions options;
        // Asks for the Sha256 of each report, compared below with a hash of the output read back
        // from disk.
        options.Hash = true;
        const auto result = RestoreFiles(run.state, host, out.Path().string(), items, options);
        EXPECT_EQ(result.Restored, static_cast<std::int32_t>(items.size()));
        EXPECT_FALSE(result.WriteFailed);

        std::map<std::int64_t, const test::ManifestFile*> byRecord;
        for (const auto& file : fixture.files) byRecord[file.record] = &file;
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(result.Reports[i].Path);
            // The map points into fixture.files, which stays unchanged while the map is in use. A
            // listed record that the manifest lacks makes at() throw.
            const test::ManifestFile& file = *byRecord.at(items[i].RecordOffset / fixture.mftRecordSize);
            // The path comes from the report and not from the item, because a second file of the
            // same name is written under a numbered one.
            const std::string output = test::ReadWholeFile(out / result.Reports[i].Path);
            // Exact says that the clusters were copied as they are now; whether they still hold
            // the deleted file's data is told by Judgement. An overwritten file is therefore Exact
            // too.
            EXPECT_EQ(result.Reports[i].Outcome, ItemOutcome::Exact);
            EXPECT_EQ(result.Reports[i].Sha256, test::Sha256Hex(output)) << "the report's hash is of what was written";
            if (file.Changed()) {
                // Written over after the deletion: the clusters hold other bytes now, and the
                // report says so.
                EXPECT_NE(test::Sha256Hex(output), file.sha256);
                EXPECT_NE(result.Reports[i].Judgement, Verdict::Intact);
                continue;
            }
            EXPECT_EQ(test::Sha256Hex(output), file.sha256);
            EXPECT_EQ(result.Reports[i].Judgement, Verdict::Intact);
            EXPECT_EQ(result.Reports[i].OverwrittenPercent, 0u);
            // Reached just for files that were not written over, since the branch above continues,
            // so a kind counts when a file of it was compared with the driver's bytes.
            for (const char* kind : {"resident", "nonresident", "fragmented", "named-stream", "sparse", "compressed"})
                if (file.Has(kind)) kindsSeen.insert(kind);
        }
    }
    EXPECT_EQ(kindsSeen, (std::set<std::string>{"resident", "nonresident", "fragmented", "named-stream", "sparse",
                                                "compressed"}));
}

// With $Bitmap's clusters unreadable, the files come out exactly as the scan saw them,
// but whether another file took their clusters before the scan cannot be told: the
// restore counts them and says why. What the records in use own still counts.
TEST(FixtureRestore, AnUnreadableBitmapLeavesTheWrittenFilesUnjudged)
{
    const auto fixture = test::Fixture("verdict");
    // A first scan of the untouched image serves to find where the bitmap lies; the scan under
    // test comes later, on a device that refuses that place.
    test::ScanRun clean;
    clean.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    std::vector<std::byte> bitmapRecord;
    // Record 6 of an NTFS volume's MFT is $Bitmap, and its unnamed data stream holds one bit per
    // cluster.
    ASSERT_TRUE(ReadLoadedRecord(clean.state, 6, bitmapRecord));
    const LayoutResult bitmap = DecodeStreamLayout(bitmapRecord, 6, u"", LoadedRecordSource(clean.state));
    ASSERT_EQ(bitmap.Problem, LayoutProblem::None);
    ASSERT_FALSE(bitmap.Layout.Runs.empty());
    const auto clusterBytes = static_cast<std::uint64_t>(fixture.bytesPerSector * fixture.sectorsPerCluster);
    // An LCN counts clusters from the start of the volume, so with 4096-byte clusters LCN 100 is
    // byte 409600. The range goes on from the first run for the stream's whole size, which fits a
    // bitmap stored in one run.
    const std::uint64_t first = static_cast<std::uint64_t>(bitmap.Layout.Runs.front().LCN) * clusterBytes;
    const std::uint64_t end = first + static_cast<std::uint64_t>(bitmap.Layout.Size);

    const std::string image = test::ReadWholeFile(fixture.ImagePath());
    std::vector<std::byte> bytes(image.size());
    std::memcpy(bytes.data(), image.data(), image.size());
    auto device = std::make_shared<test::RecordingDevice>(std::move(bytes));
    // Refuses a read that shares even one byte with the range from first up to, but not including,
    // end. It has to be set before Find, because the scan itself reads the bitmap. The lambda
    // refers to local variables, so the device must not be read after this test returns.
    device->refuse = [&](std::uint64_t offset, std::size_t size) { return offset < end && first < offset + size; };
    test::ScanRun run;
    run.Find(device);
    // An unreadable bitmap does not fail the volume check; it is kept in the state as
    // BitmapProblem, which the restore later hands on as its reason.
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    ASSERT_EQ(run.state.BitmapProblem.Problem, BitmapProblem::Unreadable);

    const std::vector<RestoreItem> items = EveryListedFile(run.state);
    test::TempFolder out;
    test::RestoreTestHost host;
    const auto result = RestoreFiles(run.state, host, out.Path().string(), items);
    EXPECT_EQ(result.Restored, static_cast<std::int32_t>(items.size()));
    EXPECT_EQ(result.UnjudgedBecause, (VerdictReason{.Why = VerdictWhy::NoBitmap, .Bitmap = run.state.BitmapProblem}));
    // Counted again from the reports, so that the total in the result is checked against the
    // single verdicts.
    std::int32_t unknown = 0;
    std::map<std::string, Verdict> verdicts;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Keyed by the bare name, so if two items shared one, the later verdict would replace the
        // earlier.
        verdicts[ToUtf8(items[i].Name)] = result.Reports[i].Judgement;
        if (result.Reports[i].Judgement == Verdict::Unknown) ++unknown;
    }
    EXPECT_EQ(result.Unjudged, unknown);
    EXPECT_EQ(verdicts["left-alone.txt"], Verdict::Unknown);
    EXPECT_EQ(verdicts["note.txt"], Verdict::Intact) << "resident: its data lives in the record the scan read";
    EXPECT_EQ(verdicts["full.bin"], Verdict::Overwritten);
    EXPECT_EQ(verdicts["part.bin"], Verdict::PartlyOverwritten);
    for (const auto& file : fixture.files) {
        if (file.Changed()) continue;
        // Manifest paths start with a slash, as in /Versions/report.txt; it is cut off to get a
        // path relative to the output folder. The rest matches because EveryListedFile keeps the
        // folders.
        EXPECT_EQ(test::Sha256OfFile(out / file.path.substr(1)), file.sha256) << file.path;
    }
}

// Three deleted versions of one name in one folder: three rows, restored beside each
// other in record order as "report.txt", "report (2).txt" and "report (3).txt".
TEST(FixtureRestore, VersionsOfOneNameComeOutSideBySideInRecordOrder)
{
    const auto fixture = test::Fixture("restore");
    test::ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    std::vector<RestoreItem> items;
    // The empty folder list puts all three straight into the output folder, where their names
    // collide. The record offset is what makes each item a different version.
    for (const auto& row : FileListRows(run.state.Results, u"C:\\Versions\\"))
        items.push_back({u"C:\\Versions\\", row.Name, 0, {}, row.RecordOffset});
    std::vector<const test::ManifestFile*> versions;
    // Versions are taken in manifest order and compared by index below, so the manifest has to
    // name them in record order.
    for (const auto& file : fixture.files)
        if (file.path == "/Versions/report.txt") versions.push_back(&file);
    // The loop below indexes names and the reports by version, so both counts must be settled
    // before it runs.
    ASSERT_EQ(versions.size(), 3u);
    ASSERT_EQ(items.size(), versions.size());

    test::TempFolder out;
    test::RestoreTestHost host;
    const auto result = RestoreFiles(run.state, host, out.Path().string(), items);
    const char* names[] = {"report.txt", "report (2).txt", "report (3).txt"};
    for (std::size_t i = 0; i < versions.size(); ++i) {
        EXPECT_EQ(result.Reports[i].Path, names[i]);
        EXPECT_EQ(test::Sha256OfFile(out / names[i]), versions[i]->sha256) << names[i];
    }
}

// The driver took the names of these files out of their extension records when it
// deleted them, and cut the attribute list of two of them short by one entry. The scan
// still reads each name where it lay, and the restore follows the runs the cut list
// still names, where The Sleuth Kit's icat stops at the list's new end.
TEST(FixtureRestore, FilesWhoseNamesTheDriverTookOutComeBackWhole)
{
    int cutShort = 0;
    for (const char* volume : {"restore", "extension"}) {
        SCOPED_TRACE(volume);
        const auto fixture = test::Fixture(volume);
        test::ScanRun run;
        run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
        for (const test::ManifestFile& file : fixture.files) {
            if (!file.Has("name-lost")) continue;
            SCOPED_TRACE(file.path);
            // Turns a manifest folder such as /Fragments/ into C:\Fragments\, the form in which
            // the results name their sections.
            std::string folder = "C:" + file.Folder();
            std::replace(folder.begin(), folder.end(), '/', '\\');
            const auto listed = run.Entry(folder, file.Name());
            // Has to stop the test here, since the next line dereferences the entry.
            ASSERT_TRUE(listed) << "not listed";
            EXPECT_EQ(listed->entry.RecordOffset, file.record * fixture.mftRecordSize);

            test::TempFolder out;
            test::RestoreTestHost host;
            const auto result =
                RestoreFiles(run.state, host, out.Path().string(), {{FromUtf8(folder), FromUtf8(file.Name()), 0, {}}});
            EXPECT_EQ(result.Outcomes(), std::vector<ItemOutcome>{ItemOutcome::Exact});
            const std::string output = test::ReadWholeFile(out / file.Name());
            EXPECT_EQ(test::Sha256Hex(output), file.sha256);
            // The comparison with icat runs where the tool is installed; elsewhere the manifest's
            // hash alone decides.
            if (std::filesystem::exists("/usr/bin/icat")) {
                const auto icat = test::RunCommand("/usr/bin/icat", {fixture.ImagePath(), std::to_string(file.record)});
                // What icat gives must be the beginning of our output. If it gave more, substr
                // would return the whole output and the two would differ.
                EXPECT_TRUE(icat.out == output.substr(0, icat.out.size()));
                // Adds 1 when icat stopped early, which is how the files with a shortened
                // attribute list are counted.
                cutShort += icat.out.size() < output.size();
            }
        }
    }
    if (std::filesystem::exists("/usr/bin/icat")) {
        EXPECT_EQ(cutShort, 2) << "many-runs.log and scattered.bin";
    }
}

// The later runs of many-runs.log lie in an extension record; with that record gone,
// the restore gives what the base record still holds, zeros after it, and says so.
TEST(FixtureRestore, RunsLostWithTheirExtensionRecordMakeThePartialFile)
{
    const auto fixture = test::Fixture("restore");
    // Takes the first file marked name-lost, and the rest of the test relies on that being
    // many-runs.log: its record is blanked and its size compared.
    const auto lost = std::find_if(fixture.files.begin(), fixture.files.end(),
                                   [](const test::ManifestFile& f) { return f.Has("name-lost"); });
    ASSERT_NE(lost, fixture.files.end());
    test::ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    ASSERT_TRUE(run.Entry("C:\\Fragments\\", "many-runs.log"));
    // Done after the scan, so the file is already listed and the loss shows up in the restore
    // alone. The count of 1 makes sure that something was in fact taken away.
    ASSERT_EQ(test::BlankDataExtensions(run.state, static_cast<std::uint64_t>(lost->record)), 1);

    test::TempFolder out;
    test::RestoreTestHost host;
    const auto result = RestoreFiles(run.state, host, out.Path().string(), {{u"C:\\Fragments\\", u"many-runs.log", 0, {}}});
    ASSERT_EQ(result.Outcomes(), std::vector<ItemOutcome>{ItemOutcome::Partial});
    ASSERT_EQ(result.Reports[0].Zeros.size(), 1u);
    const ZeroRange zeros = result.Reports[0].Zeros[0];
    EXPECT_EQ(zeros.Why, ZeroReason::MissingRuns);
    EXPECT_EQ(zeros.Offset, 884736) << "the runs the base record holds";
    // The zeros reach exactly to the end of the file, so the output keeps its full size and the
    // bytes before them stay at their offsets.
    EXPECT_EQ(zeros.Offset + zeros.Length, lost->size);
    const std::string output = test::ReadWholeFile(out / "many-runs.log");
    // Checked before the substr below, which throws when the offset lies past the end of the
    // string.
    ASSERT_EQ(static_cast<std::int64_t>(output.size()), lost->size);
    EXPECT_EQ(output.substr(static_cast<std::size_t>(zeros.Offset)), std::string(static_cast<std::size_t>(zeros.Length), '\0'));
}

} // namespace
} // namespace velmora
