/*
 * Checks which records a scan lists when it is asked for existing files, deleted files or both,
 * and how a listed file in use is judged afterwards. The first test hands built records straight
 * to the per-record inspection; the others run whole scans over fixture images. Both Scan helpers
 * end in the same path: the listing is set on the run's state, Find does the scan, and the lines
 * are copied out and sorted. A Scanned keeps its run beside those lines, so a test can compare
 * listings and still query the state that the scan left.
 */
#include "FixtureManifest.h"
#include "PatchedDevice.h"
#include "RecordBuilder.h"
#include "ScanRun.h"
#include "platform/FileVolumeDevice.h"
#include "scan/DeletedRecord.h"
#include "scan/FileVerdict.h"
#include "scan/ListedRecord.h"
#include "volume/RecordLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace velmora {
namespace {

using Line = std::tuple<std::string, std::string, std::int64_t>; // folder, name, record offset

// The run lives on the heap, so its address stays the same when a Scanned is moved, and a
// reference into its state holds as long as the Scanned does.
struct Scanned {
    std::unique_ptr<test::ScanRun> run = std::make_unique<test::ScanRun>();
    std::vector<Line> lines; // sorted

    // Being a set, it yields an offset once even if several lines carry it.
    std::set<std::int64_t> Offsets() const
    {
        std::set<std::int64_t> offsets;
        for (const auto& line : lines) offsets.insert(std::get<2>(line));
        return offsets;
    }
};

Scanned Scan(std::shared_ptr<const VolumeDevice> device, ListedFiles listing)
{
    Scanned scanned;
    // Has to come before Find, which scans under the listing it finds in the state.
    scanned.run->state.Listing = listing;
    scanned.run->Find(std::move(device));
    for (const auto& listed : scanned.run->Listing())
        scanned.lines.emplace_back(listed.folder, listed.name, listed.entry.RecordOffset);
    // Tuples order by folder, then name, then offset, so two scans that list the same files give
    // equal vectors whatever order the files were found in.
    std::sort(scanned.lines.begin(), scanned.lines.end());
    return scanned;
}

Scanned Scan(const test::FixtureManifest& fixture, ListedFiles listing)
{
    return Scan(std::make_shared<FileVolumeDevice>(fixture.ImagePath()), listing);
}

// The per-record work takes the records of the kinds the listing names: a file in use
// only when existing files are listed, a deleted one only when deleted files are; folders
// and extension records never, and the listing rules hold for both kinds.
TEST(ExistingFilesRecord, TheListingNamesWhichRecordsAreInspected)
{
    using test::RecordBuilder;
    using Outcome = DeletedRecord::Outcome;
    constexpr std::uint16_t InUse = 0x0001;
    // Only the flags, the name and the data size differ between the records made here: flags of 0
    // make a deleted file, and a size of 0 makes a file with an empty resident data attribute.
    const auto file = [](std::uint16_t flags, const std::u16string& name, std::size_t bytes) {
        return RecordBuilder().Flags(flags).StandardInformation(0).FileName(5, 5, name)
            .Resident(0x80, std::vector<std::byte>(bytes, std::byte{'x'})).Build();
    };
    const auto inUseFile = file(InUse, u"a.txt", 10);
    const auto deletedFile = file(0, u"a.txt", 10);
    // The second flag bit makes this a folder, and the index root named $I30 stands where a file
    // would have its data.
    const auto inUseFolder = RecordBuilder().Flags(InUse | 0x0002).FileName(5, 5, u"docs")
        .Resident(0x90, std::vector<std::byte>(32), u"$I30").Build();
    // Naming a base record is what makes this an extension record. It is in use and has a file
    // name of its own, so neither of those may be enough to get it listed.
    const auto inUseExtension = RecordBuilder().Flags(InUse).BaseRecord(40).FileName(5, 5, u"b.txt").Build();
    // Holds the record by reference, so the named vectors above must outlive the table.
    struct Row {
        const char* behaviour;
        const std::vector<std::byte>& record;
        ListedFiles listing;
        Outcome result;
        DeletedRecord::LeftOut why;
        bool existing;
        bool fixedSeen; // its runs go to the deleted records' claims
    };
    const auto systemFile = file(InUse, u"$Quota", 10);
    const auto emptyFile = file(InUse, u"empty.txt", 0);
    using enum DeletedRecord::LeftOut;
    // The existing column follows the in-use flag and not the outcome: a folder or an extension
    // record in use gives NotADeletedFile and still true. The fixedSeen column is true just for
    // the two rows where a deleted file is listed, so a file in use never adds to the deleted
    // records' claims, not even when both kinds are listed.
    const Row rows[] = {
        {"a file in use, deleted files listed", inUseFile, ListedFiles::Deleted, Outcome::NotADeletedFile, None, true, false},
        {"a file in use, existing files listed", inUseFile, ListedFiles::Existing, Outcome::Listed, None, true, false},
        {"a file in use, both listed", inUseFile, ListedFiles::All, Outcome::Listed, None, true, false},
        {"a deleted file, deleted files listed", deletedFile, ListedFiles::Deleted, Outcome::Listed, None, false, true},
        {"a deleted file, existing files listed", deletedFile, ListedFiles::Existing, Outcome::NotADeletedFile, None, false, false},
        {"a deleted file, both listed", deletedFile, ListedFiles::All, Outcome::Listed, None, false, true},
        {"a folder in use", inUseFolder, ListedFiles::All, Outcome::NotADeletedFile, None, true, false},
        {"an extension record in use", inUseExtension, ListedFiles::All, Outcome::NotADeletedFile, None, true, false},
        {"a system name in use", systemFile, ListedFiles::Existing, Outcome::Unlisted, SystemName, true, false},
        {"an empty file in use", emptyFile, ListedFiles::Existing, Outcome::Unlisted, Empty, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        std::vector<std::byte> scratch;
        LocalTimeConverter times;
        // Reset for each row, as the callback below only ever sets it.
        bool fixedSeen = false;
        const DeletedRecord found = InspectDeletedRecord(
            row.record, scratch, times, [] { return true; }, [&](std::span<const std::byte>) { fixedSeen = true; }, row.listing);
        EXPECT_EQ(found.Result, row.result);
        EXPECT_EQ(found.Why, row.why);
        EXPECT_EQ(found.Existing, row.existing);
        EXPECT_EQ(fixedSeen, row.fixedSeen);
        // The rows that end as Listed all use one of the two a.txt records, so a single name
        // serves for them.
        if (row.result == Outcome::Listed) EXPECT_EQ(found.Name.Name, u"a.txt");
    }
}

class ExistingFilesScan : public ::testing::TestWithParam<const char*> {};

TEST_P(ExistingFilesScan, EachListingHoldsItsKindAndAllHoldsBoth)
{
    const test::FixtureManifest fixture = test::Fixture(GetParam());
    // Three separate scans of one image, so that the joint listing can be checked against the two
    // single ones.
    const Scanned deleted = Scan(fixture, ListedFiles::Deleted);
    const Scanned existing = Scan(fixture, ListedFiles::Existing);
    const Scanned all = Scan(fixture, ListedFiles::All);

    EXPECT_EQ(deleted.run->state.Existing.Count(), 0u) << "the default scan marks nothing";
    EXPECT_EQ(deleted.run->result.Counts.ExistingCount, 0);
    // Stops here on an empty list, since the loop over the lines would then check nothing and
    // pass.
    ASSERT_FALSE(existing.lines.empty());
    // One mark for each line: a file marked but not listed would make the two counts differ.
    EXPECT_EQ(existing.run->state.Existing.Count(), existing.lines.size());
    EXPECT_EQ(existing.run->result.Counts.ExistingCount, static_cast<std::int32_t>(existing.lines.size()));
    for (const auto& [folder, name, offset] : existing.lines) {
        EXPECT_TRUE(existing.run->state.Existing.Contains(offset)) << folder << name;
        // Record offsets count from the start of the MFT, so dividing by the record size gives the
        // record number: offset 40960 with 1024-byte records is record 40.
        EXPECT_GE(offset / fixture.mftRecordSize, static_cast<std::int64_t>(FirstUserRecord)) << folder << name;
        EXPECT_NE(name.front(), '$') << folder << name;
    }
    for (const std::int64_t offset : deleted.Offsets())
        EXPECT_FALSE(existing.run->state.Existing.Contains(offset)) << "record offset " << offset << " is deleted";

    // A vector and not a set, so that a line which the joint scan lists twice, or drops, makes the
    // comparison fail.
    std::vector<Line> both = deleted.lines;
    both.insert(both.end(), existing.lines.begin(), existing.lines.end());
    std::sort(both.begin(), both.end());
    EXPECT_EQ(all.lines, both);
    EXPECT_EQ(all.run->result.Counts.ExistingCount, existing.run->result.Counts.ExistingCount);
    for (const std::int64_t offset : existing.Offsets()) EXPECT_TRUE(all.run->state.Existing.Contains(offset));
    for (const std::int64_t offset : deleted.Offsets()) EXPECT_FALSE(all.run->state.Existing.Contains(offset));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExistingFilesScan, ::testing::Values("basic", "demo", "verdict", "extension", "sector4k"),
                         [](const auto& info) { return std::string(info.param); });

// A file in use owns its clusters and $Bitmap marks them: it is intact as long as its
// record reads as the scan saw it. A record changed since (a file written on a mounted
// volume) is no longer trusted, as for a deleted file.
TEST(ExistingFilesVerdict, IntactUntilItsRecordChanges)
{
    const test::FixtureManifest fixture = test::Fixture("demo");
    // The test keeps its own pointer to the device that the scan reads, so it can change a byte
    // once the scan is over.
    auto device = std::make_shared<test::PatchedDevice>(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    const Scanned existing = Scan(device, ListedFiles::Existing);
    const ScanState& state = existing.run->state;
    // A fixed count makes sure that the loop has lines to check and that front() below has one to
    // return.
    ASSERT_EQ(existing.lines.size(), 13u);
    for (const auto& [folder, name, offset] : existing.lines) {
        // The verdict is asked for in two ways, by record offset and from a record already read,
        // and both must agree.
        EXPECT_EQ(JudgeListedFile(state, offset, name).Verdict, Verdict::Intact) << folder << name;
        const ListedRecord read = ReadListedRecord(state, offset);
        ASSERT_EQ(read.Problem, ListedRecordProblem::None) << folder << name;
        EXPECT_EQ(JudgeListedRecord(state, read, name).Verdict, Verdict::Intact) << folder << name;
    }

    const auto& [folder, name, offset] = existing.lines.front();
    // The line's offset lies within the MFT, but the device is read by its own bytes, so the
    // manifest turns the record number into a place in the image.
    const std::int64_t record = offset / fixture.mftRecordSize;
    // A byte inside the record's attributes, clear of the update sequence's places, flipped.
    const auto at = static_cast<std::uint64_t>(fixture.RecordOffset(record)) + 0x60;
    std::byte original{};
    ASSERT_EQ(device->ReadAt(at, std::span(&original, 1)).Bytes, 1u);
    // Flipping all eight bits gives a different byte whatever was there: 0x10 becomes 0xEF.
    device->Patch(at, {original ^ std::byte{0xFF}});
    // The state is the one the scan left, so the change shows only because the record is read
    // again and compared with what the scan saw.
    const ListedRecord changed = ReadListedRecord(state, offset);
    EXPECT_EQ(changed.Problem, ListedRecordProblem::Changed) << folder << name;
    const Recoverability judged = JudgeListedRecord(state, changed, name);
    EXPECT_EQ(judged.Verdict, Verdict::Unknown);
    EXPECT_EQ(judged.Reason.Why, VerdictWhy::RecordChanged);
}

} // namespace
} // namespace velmora
