#include "FaultyFixture.h"
#include "ReasonPrinting.h"
#include "RestoreFixture.h"
#include "Sha256.h"
#include "recovery/FileStart.h"
#include "scan/FileVerdict.h"
#include "volume/ReadAround.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

using test::FaultyFixture;

const test::ManifestFile& ManifestEntry(const test::FixtureManifest& fixture, const std::string& path)
{
    for (const auto& file : fixture.files)
        if (file.path == path) return file;
    throw std::runtime_error("not in the manifest: " + path);
}

std::string Text(const std::vector<std::byte>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The file as a sound device gives it, checked against what the driver wrote.
std::string SoundBytes(const FaultyFixture& f, const RestoreItem& item, const test::ManifestFile& file)
{
    const FileStart sound = ReadFileStart(f.run.state, item.Folder, item.Name, item.RecordOffset, INT64_MAX);
    EXPECT_EQ(test::Sha256Hex(sound.Bytes), file.sha256);
    return Text(sound.Bytes);
}

std::string WithZeros(std::string bytes, const std::vector<ZeroRange>& zeros)
{
    for (const ZeroRange& z : zeros)
        std::fill_n(bytes.begin() + z.Offset, static_cast<std::size_t>(z.Length), '\0');
    return bytes;
}

// One unreadable sector costs its own 512 bytes and nothing more, whether the file is
// plain, in fragments or compressed with units stored as they are; of a unit that was
// compressed nothing can be decompressed without it, so the unit is zeros. Restore and
// preview say which bytes and why.
TEST(FaultyRestore, ABadSectorZeroesOnlyItsOwnBytes)
{
    struct Case {
        const char* fixture;
        const char* path;
        std::uint64_t badStreamByte; // in the file's clusters, in the order it uses them
        std::vector<ZeroRange> zeros;
    };
    const Case cases[] = {
        {"basic", "/large-report.txt", 5 * 512 + 10, {{5 * 512, 512, ZeroReason::UnreadableSectors}}},
        {"basic", "/large-report.txt", 0, {{0, 512, ZeroReason::UnreadableSectors}}},
        {"basic", "/data/fragmented.log", 3 * 4096 + 600, {{3 * 4096 + 512, 512, ZeroReason::UnreadableSectors}}},
        {"restore", "/Packed/noise.bin", 70000, {{69632, 512, ZeroReason::UnreadableSectors}}},
        {"restore", "/Packed/story.txt", 100, {{0, 65536, ZeroReason::UnreadableSectors}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + c.path + " at " + std::to_string(c.badStreamByte));
        FaultyFixture f(c.fixture);
        const test::ManifestFile& file = ManifestEntry(f.fixture, c.path);
        const RestoreItem item = f.Item(file);
        const std::string expected = WithZeros(SoundBytes(f, item, file), c.zeros);
        const std::uint64_t bad = f.VolumeByte(item, c.badStreamByte);
        f.device->BadRanges.push_back({bad, bad + 1});

        test::TempFolder out;
        test::RestoreTestHost host;
        const RestoreResult result = RestoreFiles(f.run.state, host, out.Path().string(), {item});
        ASSERT_EQ(result.Outcomes(), std::vector<ItemOutcome>{ItemOutcome::Partial});
        EXPECT_EQ(result.Reports[0].Zeros, c.zeros);
        EXPECT_TRUE(test::ReadWholeFile(out / result.Reports[0].Path) == expected) << "the other bytes are the file's";

        const FileStart start = ReadFileStart(f.run.state, item.Folder, item.Name, item.RecordOffset, INT64_MAX);
        EXPECT_EQ(start.Problem, ItemOutcome::Exact);
        EXPECT_EQ(start.Zeros, c.zeros) << "the preview knows which bytes it was not given";
        EXPECT_TRUE(Text(start.Bytes) == expected);
    }
}

// The restore image cut at 24 MiB, as `head -c 24M` leaves it: the MFT is whole, many
// files' clusters are not. What the geometry says of each file before any read (the
// verdict) and what the restore finds agree: a file whose clusters lie past the end is
// unreadable and comes back in part, the stretches past the end named; every other one
// comes back exact.
TEST(FaultyRestore, AnImageCutShortGivesPartialFilesAndUnreadableVerdicts)
{
    constexpr std::uint64_t Cut = 24u << 20;
    FaultyFixture f("restore");
    std::map<std::int64_t, std::string> sound;
    std::vector<RestoreItem> items;
    for (const auto& file : f.fixture.files) {
        if (file.Has("name-lost")) continue;
        items.push_back(f.Item(file));
        sound[file.record] = SoundBytes(f, items.back(), file);
    }
    f.device->EndsAt = Cut;
    f.run.state.ScannedVolume.DeviceBytes = Cut; // as the source measures the image

    test::TempFolder out;
    test::RestoreTestHost host;
    RestoreOptions options;
    options.Hash = true;
    const RestoreResult result = RestoreFiles(f.run.state, host, out.Path().string(), items, options);
    int exact = 0, partial = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ItemReport& report = result.Reports[i];
        const std::int64_t record = items[i].RecordOffset / f.fixture.mftRecordSize;
        SCOPED_TRACE(report.Path);
        const Recoverability verdict = JudgeListedFile(f.run.state, items[i].RecordOffset, ToUtf8(items[i].Name));
        if (report.Outcome == ItemOutcome::Exact) {
            ++exact;
            EXPECT_NE(verdict.Verdict, Verdict::Unreadable) << verdict.Reason;
            EXPECT_EQ(report.Sha256, test::Sha256Hex(sound[record]));
            continue;
        }
        ASSERT_EQ(report.Outcome, ItemOutcome::Partial);
        ++partial;
        EXPECT_EQ(verdict.Verdict, Verdict::Unreadable);
        EXPECT_EQ(verdict.Reason.Why, VerdictWhy::BytesPastDeviceEnd) << verdict.Reason;
        EXPECT_EQ(report.Judgement, Verdict::Unreadable) << "the report carries the verdict";
        for (const ZeroRange& zeros : report.Zeros) EXPECT_EQ(zeros.Why, ZeroReason::PastDeviceEnd);
        EXPECT_TRUE(test::ReadWholeFile(out / report.Path) == WithZeros(sound[record], report.Zeros));
    }
    EXPECT_GT(exact, 0);
    EXPECT_GT(partial, 0);
}

// The device stops answering in the middle of a restore (a disk unplugged, an image on a
// share that went away): no file whose data was not read is called exact, and each
// failed piece is retried only so far.
TEST(FaultyRestore, ADeviceThatStopsAnsweringLeavesNoFileExactThatWasNotRead)
{
    FaultyFixture f("basic");
    std::vector<RestoreItem> items;
    for (const auto& section : f.run.state.Results.SectionNames())
        for (const FileRow& row : FileListRows(f.run.state.Results, section))
            items.push_back({section, row.Name, 0, {}, row.RecordOffset});
    std::map<std::int64_t, const test::ManifestFile*> byRecord;
    for (const auto& file : f.fixture.files) byRecord[file.record] = &file;
    constexpr std::uint64_t AnsweredDuringRestore = 12;
    f.device->AnswersReads = f.device->ReadsAnswered() + AnsweredDuringRestore;

    test::TempFolder out;
    test::RestoreTestHost host;
    RestoreOptions options;
    options.Hash = true;
    const RestoreResult result = RestoreFiles(f.run.state, host, out.Path().string(), items, options);
    bool stopped = false;
    int lost = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ItemReport& report = result.Reports[i];
        const test::ManifestFile& file = *byRecord.at(items[i].RecordOffset / f.fixture.mftRecordSize);
        SCOPED_TRACE(file.path);
        // Each file's record is read again first: once the device stopped answering, the
        // record itself may be what could not be read.
        if (report.Outcome == ItemOutcome::Unreadable) {
            stopped = true;
            continue;
        }
        if (file.Has("resident")) {
            EXPECT_EQ(report.Outcome, ItemOutcome::Exact) << "its data lies in the record read again";
            continue;
        }
        if (report.Outcome == ItemOutcome::Exact) {
            EXPECT_FALSE(stopped) << "once the device stopped answering, no file read from it is exact";
            if (!file.Changed()) {
                EXPECT_EQ(report.Sha256, file.sha256);
            }
            continue;
        }
        stopped = true;
        ++lost;
        EXPECT_EQ(report.Outcome, ItemOutcome::Partial);
        ASSERT_FALSE(report.Zeros.empty());
        for (const ZeroRange& zeros : report.Zeros) EXPECT_EQ(zeros.Why, ZeroReason::UnreadableSectors);
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(result.Partial, lost);
    // Retried sector by sector up to 64 failures in a row per file, never every sector.
    EXPECT_LE(f.device->ReadsAnswered(), f.device->AnswersReads + items.size() * (2 + 2 * MaxFailedSectorsInARow));
}

} // namespace
} // namespace velmora
