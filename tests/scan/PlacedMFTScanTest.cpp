// Scans whose records come from elsewhere than the volume's own MFT: an extracted $MFT
// (MFTLayout::RecordSource) and the fragments a search of a disk found (ScanFoundFileSystem).

#include "../recovery/RestoreFixture.h"
#include "BareMFT.h"
#include "FakeDevices.h"
#include "PatchedDevice.h"
#include "ReasonPrinting.h"
#include "ScanRun.h"
#include "platform/FileVolumeDevice.h"
#include "recovery/FileListRows.h"
#include "scan/FileVerdict.h"
#include "scan/FoundFileSystemScan.h"
#include "scan/HarvestedMFTDevice.h"
#include "text/Utf.h"
#include "volume/BootSector.h"
#include "volume/MemoryVolumeDevice.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

using test::Listed;

// A scan of other records than the volume's, with its host.
struct PlacedRun {
    ScanState state;
    test::ScanTestHost host;
    ScanResult result;

    // Sections and their lines keep the order of the result store, so two listings can be compared
    // index by index. A value that does not parse becomes a default ResultEntry instead of being
    // dropped: the count stays right, and a comparison of entries shows the difference.
    std::vector<Listed> Listing() const
    {
        std::vector<Listed> listed;
        for (const auto& section : state.Results.SectionNames())
            for (const auto& line : state.Results.Lines(section))
                listed.push_back({ToUtf8(section), ToUtf8(line.Key), ParseEntryValue(line.Value).value_or(ResultEntry{})});
        return listed;
    }
};

// One string for each file, in listing order, so that a failed EXPECT_EQ of two listings prints
// text one can read. It covers folder, name, record offset, size and date; other differences
// between entries go unseen here.
std::vector<std::string> Described(const std::vector<Listed>& listing)
{
    std::vector<std::string> lines;
    for (const Listed& file : listing)
        lines.push_back(file.folder + file.name + " #" + std::to_string(file.entry.RecordOffset) + " " +
                        std::to_string(file.entry.Size) + " " + file.entry.DateTime);
    return lines;
}

// The yardstick for the other scans: the same image scanned as a volume. The result holds the
// state as well as the listing, so its files can be judged and restored too.
test::ScanRun NormalScan(const test::FixtureManifest& fixture)
{
    test::ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    return run;
}

// The fixture's image as the volume, its geometry from the boot sector.
Volume ImageVolume(const test::FixtureManifest& fixture, std::shared_ptr<const VolumeDevice> device = nullptr)
{
    Volume volume;
    volume.DriveName = "C:";
    volume.Device = device ? std::move(device) : std::make_shared<FileVolumeDevice>(fixture.ImagePath());
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and cannot
    // stand in a function that returns a Volume. After a failure the caller still goes on with the
    // volume as it is.
    EXPECT_TRUE(ReadBootSector(volume));
    return volume;
}

// The layout of an MFT that lies in one piece from byte 0 of its own device: a record's offset in
// the MFT is also its offset in that device, which is what lets a test patch a listed record
// directly. The size is given by the caller and not asked of the device, so it can exceed what the
// device will deliver.
MFTLayout FromDevice(std::shared_ptr<const VolumeDevice> records, std::int64_t bytes, std::int32_t recordSize)
{
    MFTLayout mft;
    mft.RecordSource = std::move(records);
    mft.MFTRecordSize = recordSize;
    mft.MFTLoadSize = bytes;
    return mft;
}

// The volume and the records are separate arguments on purpose: the volume supplies the clusters
// of the files' data and may have no device, while the records are read from their own device
// either way.
void ScanBareMFT(PlacedRun& run, const test::FixtureManifest& fixture, Volume volume,
                 std::shared_ptr<const VolumeDevice> records, std::int64_t bytes)
{
    run.result = ScanPlacedMFT(run.state, run.host, run.host, std::move(volume),
                               FromDevice(std::move(records), bytes, static_cast<std::int32_t>(fixture.mftRecordSize)));
}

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

// Every listed file restored into its folder path: output path -> its SHA-256, and the
// outcomes.
struct Restored {
    // Keyed by the path in the report, so two reports with the same path would leave one entry;
    // Result keeps the full list of reports.
    std::map<std::string, std::string> Files;
    RestoreResult Result;
};

Restored RestoreEverything(ScanState& state)
{
    std::vector<RestoreItem> items;
    for (const auto& section : state.Results.SectionNames()) {
        const auto rows = FileListRows(state.Results, section);
        // The position counts from 1 within its section. The record offset goes along too, since a
        // name alone need not tell two deleted files apart.
        for (std::size_t i = 0; i < rows.size(); ++i)
            items.push_back({section, rows[i].Name, static_cast<std::int64_t>(i + 1), BelowDrive(section), rows[i].RecordOffset});
    }
    // The output is needed just while this function runs: callers compare hashes and outcomes and
    // never open the restored files.
    test::TempFolder out;
    test::RestoreTestHost host;
    RestoreOptions options;
    options.Hash = true;
    Restored restored;
    restored.Result = RestoreFiles(state, host, out.Path().string(), items, options);
    for (const ItemReport& report : restored.Result.Reports) restored.Files[report.Path] = report.Sha256;
    return restored;
}

TEST(BareMFTScan, ListsWhatTheVolumesScanListsWithoutDataWhenThereIsNoVolume)
{
    for (const auto& fixture : test::AllFixtures()) {
        SCOPED_TRACE(fixture.volume);
        const test::ScanRun normal = NormalScan(fixture);
        ASSERT_EQ(normal.result.Check, VolumeCheck::Passed);
        const std::vector<std::byte> bare = test::BareMFTOf(fixture);

        PlacedRun run;
        // Device stays null, which is how the scan is told that there are no clusters to read. The
        // drive name is still set, as the listed paths begin with it.
        Volume none;
        none.DriveName = "C:";
        ScanBareMFT(run, fixture, std::move(none), std::make_shared<MemoryVolumeDevice>(bare),
                    static_cast<std::int64_t>(bare.size()));
        // The same files from the same records. A folder whose name lies in an extension
        // record named by an attribute list in clusters cannot be named without the volume:
        // its files share a lost folder instead.
        const auto mine = run.Listing(), theirs = normal.Listing();
        // Fatal on a mismatch, because the loop below indexes both listings with the same i.
        ASSERT_EQ(mine.size(), theirs.size());
        for (std::size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i].name, theirs[i].name);
            EXPECT_EQ(mine[i].entry, theirs[i].entry);
            // A different folder is accepted in one form only, a numbered lost folder. A wrong but
            // ordinary folder name would fail here.
            if (mine[i].folder != theirs[i].folder) {
                EXPECT_TRUE(mine[i].folder.starts_with("C:\\Folder ")) << mine[i].folder;
            }
        }
        // This fixture is held to more than the loop asks: its folders must match as well, so the
        // allowance for lost folders cannot hide a general loss of folder names.
        if (fixture.volume == "basic") {
            EXPECT_EQ(Described(mine), Described(theirs));
        }
        // Lacking a volume is not a read failure: the records themselves were delivered in full,
        // so none may be marked unreadable.
        EXPECT_TRUE(run.state.MFT.Unreadable.Empty());
        for (const Listed& file : run.Listing()) {
            const Recoverability judged = JudgeListedFile(run.state, file.entry.RecordOffset, file.name);
            EXPECT_EQ(judged.Verdict, Verdict::Unknown) << file.name;
            EXPECT_EQ(judged.Reason.Why, VerdictWhy::NoVolume) << file.name << ": " << judged.Reason;
        }
        // Nothing to restore from: the files whose data lies in clusters say so (or that
        // their record cannot be read whole, its attribute list lying in clusters too).
        const Restored restored = RestoreEverything(run.state);
        for (const ItemReport& report : restored.Result.Reports) {
            // Exact is possible without a volume because NTFS keeps the data of small files inside
            // the record itself.
            const bool written = report.Outcome == ItemOutcome::Exact;
            EXPECT_TRUE(written || report.Outcome == ItemOutcome::NoVolume || report.Outcome == ItemOutcome::Unreadable)
                << report.Path;
        }
        // At least one file must fail to come back. Without this the loop above would also pass if
        // each report said Exact, or if there were no reports.
        EXPECT_LT(restored.Result.Restored, static_cast<std::int32_t>(restored.Result.Reports.size()));
    }
}

TEST(BareMFTScan, WithItsVolumeListsJudgesAndRestoresAsTheVolumesScan)
{
    for (const auto& fixture : test::AllFixtures()) {
        SCOPED_TRACE(fixture.volume);
        test::ScanRun normal = NormalScan(fixture);
        ASSERT_EQ(normal.result.Check, VolumeCheck::Passed);
        const std::vector<std::byte> bare = test::BareMFTOf(fixture);

        PlacedRun run;
        ScanBareMFT(run, fixture, ImageVolume(fixture), std::make_shared<MemoryVolumeDevice>(bare),
                    static_cast<std::int64_t>(bare.size()));
        ASSERT_EQ(Described(run.Listing()), Described(normal.Listing()));
        // Compared and not expected to be clear, since a fixture's own bitmap may have a problem;
        // both scans have to see the same one.
        EXPECT_EQ(run.state.BitmapProblem, normal.state.BitmapProblem);
        for (const Listed& file : run.Listing()) {
            const Recoverability mine = JudgeListedFile(run.state, file.entry.RecordOffset, file.name);
            const Recoverability theirs = JudgeListedFile(normal.state, file.entry.RecordOffset, file.name);
            EXPECT_EQ(mine.Verdict, theirs.Verdict) << file.name;
            EXPECT_EQ(mine.Reason, theirs.Reason) << file.name;
        }
        const Restored mine = RestoreEverything(run.state);
        const Restored theirs = RestoreEverything(normal.state);
        // Each restore writes to a temporary folder of its own, so this equality counts on report
        // paths that do not contain that folder.
        EXPECT_EQ(mine.Files, theirs.Files);
        EXPECT_EQ(mine.Result.Outcomes(), theirs.Result.Outcomes());
    }
}

// The records are checked against what the scan read of them, from the MFT file, before
// a file is restored: an MFT file changed since gives no file.
TEST(BareMFTScan, ARecordChangedInTheMFTFileSinceTheScanIsNotRestored)
{
    const auto fixture = test::Fixture("basic");
    const std::vector<std::byte> bare = test::BareMFTOf(fixture);
    // Kept as a PatchedDevice in the test's hands while the scan state shares it, so that a patch
    // made after the scan is seen by the later restore.
    auto records = std::make_shared<test::PatchedDevice>(std::make_shared<MemoryVolumeDevice>(bare));
    PlacedRun run;
    ScanBareMFT(run, fixture, ImageVolume(fixture), records, static_cast<std::int64_t>(bare.size()));
    // Listing() builds a new vector at each call. It needs a name here because the reference to
    // its first file is used until the end of the test.
    const auto listing = run.Listing();
    ASSERT_FALSE(listing.empty());
    const Listed& file = listing.front();
    // One byte of its record's name, past the header.
    records->Patch(static_cast<std::uint64_t>(file.entry.RecordOffset) + 0x100, {std::byte{0x5A}});
    test::TempFolder out;
    test::RestoreTestHost host;
    // The scan state still holds what was read before the patch, so the restore has something to
    // compare the record with. The empty folder list puts the file straight into the output
    // folder.
    const auto result = RestoreFiles(run.state, host, out.Path().string(),
                                     {{FromUtf8(file.folder), FromUtf8(file.name), 0, {}, file.entry.RecordOffset}});
    ASSERT_EQ(result.Reports.size(), 1u);
    EXPECT_EQ(result.Reports[0].Outcome, ItemOutcome::ChangedSinceScan);
}

// An MFT file read through a device that fails or ends: the records it could not give are
// unreadable (and never scanned), those before are listed, and the scan goes on past a bad
// stretch as it does on a volume.
TEST(BareMFTScan, RecordsTheFileCannotGiveAreNamedUnreadable)
{
    const auto fixture = test::Fixture("basic");
    const test::ScanRun normal = NormalScan(fixture);
    const std::vector<std::byte> bare = test::BareMFTOf(fixture);
    const auto recordSize = static_cast<std::uint64_t>(fixture.mftRecordSize);
    std::map<std::int64_t, std::string> byRecord;
    // Offsets are turned into record numbers, the unit in which Unreadable is asked: with
    // 1024-byte records, offset 40960 is record 40.
    for (const Listed& file : normal.Listing()) byRecord[file.entry.RecordOffset / fixture.mftRecordSize] = file.name;
    ASSERT_GT(byRecord.size(), 2u);
    // The map is sorted, so this is a listed record with listed ones on both sides: of three
    // entries it takes index 1. The size check above guarantees that, and without it the
    // comparisons before and after the fault could be empty.
    const std::int64_t middle = std::next(byRecord.begin(), static_cast<std::ptrdiff_t>(byRecord.size() / 2))->first;

    struct Case {
        const char* name;
        std::function<void(test::FaultyDevice&)> fault;
        UnreadableWhy why;
        bool laterListed; // the records after the fault are still read
    };
    // Both faults spoil just part of the middle record, and it must still be given up whole. The
    // first makes a single byte unreadable, as the ranges exclude their end; the second leaves the
    // first half of the record readable.
    const Case cases[] = {
        {"a bad sector in one record",
         [&](test::FaultyDevice& d) { d.BadRanges = {{middle * recordSize + 512, middle * recordSize + 513}}; },
         UnreadableWhy::ReadFailed, true},
        {"a file cut inside one record",
         [&](test::FaultyDevice& d) { d.EndsAt = middle * recordSize + recordSize / 2; }, UnreadableWhy::PastDeviceEnd,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = std::make_shared<test::FaultyDevice>(std::make_shared<MemoryVolumeDevice>(bare));
        c.fault(*device);
        PlacedRun run;
        // The size passed is that of the whole file even when the device ends sooner. The scan
        // therefore expects records it cannot get, and has to name them unreadable.
        ScanBareMFT(run, fixture, ImageVolume(fixture), device, static_cast<std::int64_t>(bare.size()));
        ASSERT_FALSE(run.state.MFT.Unreadable.Empty());
        EXPECT_TRUE(run.state.MFT.Unreadable.Contains(middle));
        // The record just before the fault must not be swept in, even if the scan reads several
        // records at a time.
        EXPECT_FALSE(run.state.MFT.Unreadable.Contains(middle - 1));
        // The first stretch is the one that starts at the middle record, so its reason is that of
        // the fault put in. In the cut file it stands for the records behind the cut as well.
        EXPECT_EQ(run.state.MFT.Unreadable.Stretches().front().Why, c.why);
        std::set<std::int64_t> listed;
        for (const Listed& file : run.Listing()) listed.insert(file.entry.RecordOffset / fixture.mftRecordSize);
        for (const auto& [record, name] : byRecord) {
            SCOPED_TRACE(name);
            if (record < middle) EXPECT_TRUE(listed.count(record));
            else if (record == middle) EXPECT_FALSE(listed.count(record));
            else EXPECT_EQ(listed.count(record) == 1, c.laterListed);
        }
    }
}

TEST(BareMFTScan, AMemoryBudgetCutsTheMFTFileAtAWholeRecord)
{
    const auto fixture = test::Fixture("basic");
    const std::vector<std::byte> bare = test::BareMFTOf(fixture);
    PlacedRun run;
    // The extra 100 bytes are too few for another record, so the budget has to be rounded down to
    // 40 whole ones. Without them the test could not tell rounding from plain use of the budget.
    run.state.MFTLoadBudget = 40 * fixture.mftRecordSize + 100;
    ScanBareMFT(run, fixture, ImageVolume(fixture), std::make_shared<MemoryVolumeDevice>(bare),
                static_cast<std::int64_t>(bare.size()));
    EXPECT_TRUE(run.state.MFT.WasCut());
    EXPECT_EQ(run.state.MFT.MFTLoadSize, 40 * fixture.mftRecordSize);
    // The full size survives the cut, so it remains known how much was left out.
    EXPECT_EQ(run.state.MFT.MFTWholeSize, static_cast<std::int64_t>(bare.size()));
    // Records 0 to 39 were loaded, so the offset of record 40 is the first one that must not
    // appear.
    for (const Listed& file : run.Listing()) EXPECT_LT(file.entry.RecordOffset, 40 * fixture.mftRecordSize) << file.name;
}

TEST(HarvestedMFTDevice, LaysTheFragmentsOutByRecordNumber)
{
    // A disk of 64 bytes, each byte its own offset; records of 4 bytes.
    std::vector<std::byte> disk(64);
    // With each byte equal to its offset, the bytes read back show which place on the disk they
    // came from.
    for (std::size_t i = 0; i < disk.size(); ++i) disk[i] = static_cast<std::byte>(i);
    auto faulty = std::make_shared<test::FaultyDevice>(std::make_shared<MemoryVolumeDevice>(disk));
    faulty->BadRanges = {{50, 51}};
    // Records 0-1 at disk byte 40, records 4-5 at 8, record 7 at 48; 2-3 and 6 not found;
    // the fragment over record 5 overlaps the one before and is left out.
    const HarvestedMFTDevice records(faulty, {{4, 2, 8}, {0, 2, 40}, {7, 1, 48}, {5, 1, 0}}, 4);
    // The size runs to the end of the highest record found, (7 + 1) * 4 = 32, with gaps counted.
    // The records found alone would make 5 * 4 = 20.
    EXPECT_EQ(records.Bytes(), 32u);

    struct Case {
        const char* name;
        std::uint64_t at;
        std::size_t length;
        DeviceRead read;
        std::vector<int> bytes;
    };
    // Offsets here are in the MFT, expected bytes are disk offsets. A read of 7 at 22 takes the
    // last two bytes of record 5 from disk 8 + (22 - 16) = 14 and 15, four zeros for record 6,
    // then byte 28, the start of record 7, from disk 48. The failing read gets 48 and 49 and stops
    // at the bad byte 50.
    const Case cases[] = {
        {"inside one fragment", 1, 3, DeviceRead::Whole(3), {41, 42, 43}},
        {"over a fragment's end into records not found", 6, 4, DeviceRead::Whole(4), {46, 47, 0, 0}},
        {"from records not found into a fragment", 14, 4, DeviceRead::Whole(4), {0, 0, 8, 9}},
        {"across a gap between two fragments", 22, 7, DeviceRead::Whole(7), {14, 15, 0, 0, 0, 0, 48}},
        {"past the last record found", 32, 2, DeviceRead::EndsAfter(0), {0, 0}},
        {"a disk read that fails", 28, 4, DeviceRead::FailsAfter(2), {48, 49, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with a value that no case expects, so the zeros for gaps and behind a read that
        // stopped must have been written by the device and cannot be left over from the buffer.
        std::vector<std::byte> buffer(c.length, std::byte{0xEE});
        const DeviceRead read = records.ReadAt(c.at, buffer);
        EXPECT_EQ(read.Bytes, c.read.Bytes);
        EXPECT_EQ(read.Stop, c.read.Stop);
        std::vector<int> got;
        for (const std::byte b : buffer) got.push_back(std::to_integer<int>(b));
        EXPECT_EQ(got, c.bytes);
    }
}

TEST(FoundFileSystemScan, ListsJudgesAndRestoresAsTheVolumesScan)
{
    for (const auto& fixture : test::AllFixtures()) {
        SCOPED_TRACE(fixture.volume);
        test::ScanRun normal = NormalScan(fixture);
        ASSERT_EQ(normal.result.Check, VolumeCheck::Passed);
        PlacedRun run;
        run.state.ScannedVolume.DriveName = "C:";
        run.result = ScanFoundFileSystem(run.state, run.host, run.host, std::make_shared<FileVolumeDevice>(fixture.ImagePath()),
                                         test::FoundFromManifest(fixture));
        ASSERT_EQ(Described(run.Listing()), Described(normal.Listing()));
        // The volume's scan and the one from found fragments reach the MFT by different routes;
        // equal copies of record 0 show that they ended at the same table.
        EXPECT_EQ(run.state.MFT.RecordZero, normal.state.MFT.RecordZero);
        EXPECT_EQ(run.state.BitmapProblem, normal.state.BitmapProblem);
        for (const Listed& file : run.Listing()) {
            const Recoverability mine = JudgeListedFile(run.state, file.entry.RecordOffset, file.name);
            const Recoverability theirs = JudgeListedFile(normal.state, file.entry.RecordOffset, file.name);
            EXPECT_EQ(mine.Verdict, theirs.Verdict) << file.name;
            EXPECT_EQ(mine.Reason, theirs.Reason) << file.name;
        }
        const Restored mine = RestoreEverything(run.state);
        const Restored theirs = RestoreEverything(normal.state);
        EXPECT_EQ(mine.Files, theirs.Files);
        EXPECT_EQ(mine.Result.Outcomes(), theirs.Result.Outcomes());
    }
}

// The MFT's first 16 records gone (the system files, the root folder among them): every
// file whose record remains is listed with its name and restored; those whose folder
// chain reached a record gone share lost folders.
TEST(FoundFileSystemScan, WithoutTheFirstRecordsListsTheFilesWhoseRecordsRemain)
{
    constexpr std::uint64_t Gone = 16;
    for (const auto& fixture : test::AllFixtures()) {
        SCOPED_TRACE(fixture.volume);
        test::ScanRun normal = NormalScan(fixture);
        // The patches lie over the image in memory, so the fixture's file stays as it is for the
        // normal scan and for other tests.
        auto image = std::make_shared<test::PatchedDevice>(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
        // The place of each record is asked for singly, as an MFT can be fragmented and its
        // records need not follow one another in the image. The patch is a whole record of zero
        // bytes.
        for (std::uint64_t record = 0; record < Gone; ++record)
            image->Patch(static_cast<std::uint64_t>(fixture.RecordOffset(static_cast<std::int64_t>(record))),
                         std::vector<std::byte>(static_cast<std::size_t>(fixture.mftRecordSize)));
        PlacedRun run;
        // The same count goes into the findings, so that they agree with the image: the zeroed
        // records are not announced as found.
        run.result = ScanFoundFileSystem(run.state, run.host, run.host, image, test::FoundFromManifest(fixture, Gone));
        EXPECT_TRUE(run.state.MFT.RecordZero.empty());
        EXPECT_TRUE(run.state.BitmapProblem) << "record 6 is gone";

        std::map<std::int64_t, Listed> mine;
        // Keyed by record offset because folders, and with them the order of the listing, may
        // differ from the normal scan's.
        for (const Listed& file : run.Listing()) mine[file.entry.RecordOffset] = file;
        std::size_t lost = 0;
        for (const Listed& file : normal.Listing()) {
            SCOPED_TRACE(file.folder + file.name);
            const auto found = mine.find(file.entry.RecordOffset);
            ASSERT_NE(found, mine.end());
            EXPECT_EQ(found->second.name, file.name);
            EXPECT_EQ(found->second.entry.Size, file.entry.Size);
            // Only files directly in the root are sure to lose their folder, since their parent is
            // itself one of the records gone. For deeper files no folder is checked.
            if (file.folder == "C:\\") {
                EXPECT_TRUE(found->second.folder.starts_with("C:\\Folder ")) << found->second.folder;
                ++lost;
            }
        }
        // The loop shows that no file is missing; the equal count adds that none was listed beyond
        // those.
        EXPECT_EQ(mine.size(), normal.Listing().size());
        // Asks for one lost folder, not one for each file, because files with the same missing
        // parent share it.
        EXPECT_GE(run.result.Counts.LostFolderCount, lost > 0 ? 1 : 0);

        const Restored restored = RestoreEverything(run.state);
        EXPECT_EQ(restored.Result.Restored + restored.Result.Partial, static_cast<std::int32_t>(mine.size()));
        // Sets of hashes and not the path maps, as the paths differ by the lost folders. Files
        // with equal contents fall together, so the number of files is checked separately above.
        std::set<std::string> mineSums, theirSums;
        for (const auto& [path, sum] : restored.Files) mineSums.insert(sum);
        // The loop binds to a member of the returned temporary, which keeps the whole Restored
        // alive until the loop ends.
        for (const auto& [path, sum] : RestoreEverything(normal.state).Files) theirSums.insert(sum);
        EXPECT_EQ(mineSums, theirSums) << "the same bytes, under lost folders";
    }
}

TEST(FoundFileSystemScan, WithoutAGeometryListsTheFilesWithNoData)
{
    const auto fixture = test::Fixture("basic");
    const test::ScanRun normal = NormalScan(fixture);
    FoundFileSystem found = test::FoundFromManifest(fixture);
    // The source and the sizes are cleared together, which leaves no way to turn a cluster number
    // into a place on the disk. The records can still be read, because fragments are given by
    // their byte on the disk.
    found.Source = GeometrySource::Unknown;
    found.Geometry.SectorsPerCluster = 0;
    found.Geometry.TotalSectors = 0;
    PlacedRun run;
    run.result = ScanFoundFileSystem(run.state, run.host, run.host, std::make_shared<FileVolumeDevice>(fixture.ImagePath()), found);
    ASSERT_EQ(Described(run.Listing()), Described(normal.Listing()));
    for (const Listed& file : run.Listing()) {
        const Recoverability judged = JudgeListedFile(run.state, file.entry.RecordOffset, file.name);
        // The reason is the same for each file, even one whose data lies in its record, although
        // such a file can still be restored below.
        EXPECT_EQ(judged.Reason.Why, VerdictWhy::GeometryUnknown) << file.name;
    }
    const Restored restored = RestoreEverything(run.state);
    for (const ItemReport& report : restored.Result.Reports)
        EXPECT_TRUE(report.Outcome == ItemOutcome::Exact || report.Outcome == ItemOutcome::NoVolume) << report.Path;
}

} // namespace
} // namespace velmora
