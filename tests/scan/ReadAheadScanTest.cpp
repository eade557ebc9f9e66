// On a large MFT a second thread reads records ahead of the scan. What the scan lists,
// where and in what order, must not change: every kind of record, lost folders numbered
// in record order, and a Stop in the middle.

#include "FakeDevices.h"
#include "ScanRun.h"
#include "SyntheticVolume.h"
#include "UtcTest.h"
#include "platform/FileVolumeDevice.h"
#include "scan/DeletedScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmora {
namespace {

using test::FileOptions;
using test::ScanRun;
using test::SyntheticVolume;

std::u16string U16(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Folders of 50 records each, the other 49 a repeating mix of records: files listed
// (non-resident, resident with a summer time, under a parent reference that is out of
// date, which makes a lost folder for each folder), files counted but
// not listed ("$" name, ".tmp", empty), files still in use and deleted folders.
struct LargeVolume {
    static constexpr std::int64_t Records = 16384 + 1500;

    SyntheticVolume volume;
    std::vector<test::Listed> expected; // in store order
    int deleted = 0;
    int lost = 0;

    // 4 KiB clusters put the MFT and its chunks on page boundaries, so that an image
    // file's pages can be mapped.
    explicit LargeVolume(std::int32_t sectorsPerCluster = 1) : volume(Records, 1024, 512, sectorsPerCluster)
    {
        std::vector<std::pair<std::string, std::vector<test::Listed>>> sections;
        // The store keeps sections in the order they first appear, each with its lines.
        auto list = [&](const std::string& folder, test::Listed line) {
            auto section = std::find_if(sections.begin(), sections.end(), [&](const auto& s) { return s.first == folder; });
            if (section == sections.end()) section = sections.insert(sections.end(), {folder, {}});
            section->second.push_back(std::move(line));
        };
        std::int64_t folder = 0;
        std::map<std::int64_t, int> lostFolders;
        for (std::int64_t record = 50; record < Records; ++record) {
            if (record % 50 == 0) {
                folder = record;
                volume.Folder(record, 5, U16("Dir " + std::to_string(record)));
                continue;
            }
            const std::string name = "f" + std::to_string(record) + ".bin";
            const std::string path = "C:\\Dir " + std::to_string(folder) + "\\";
            const auto offset = record * 1024;
            switch (record % 8) {
            case 0:
                volume.File(record, folder, U16(name), 5000 + record, {.resident = false});
                list(path, {path, name, {offset, 5000 + record, "2020-01-15 12:00:00"}});
                ++deleted;
                break;
            case 1:
                volume.File(record, folder, U16(name), 20, {.created = test::SummerNoonUtc});
                list(path, {path, name, {offset, 20, "2020-07-01 12:00:00"}});
                ++deleted;
                break;
            case 2: {
                // One lost folder for each folder's files, numbered as the scan meets them.
                volume.File(record, folder, U16(name), 30, {.parentSequence = 9});
                if (lostFolders.find(folder) == lostFolders.end()) lostFolders[folder] = ++lost;
                const std::string lostFolder = "C:\\Folder " + std::to_string(lostFolders[folder]) + "\\";
                list(lostFolder, {lostFolder, name, {offset, 30, "2020-01-15 12:00:00"}});
                ++deleted;
                break;
            }
            case 3: volume.File(record, folder, u"$" + U16(name), 10), ++deleted; break;
            case 4: volume.File(record, folder, U16(name + ".tmp"), 10), ++deleted; break;
            case 5: volume.File(record, folder, U16(name), 0), ++deleted; break;
            case 6: volume.File(record, folder, U16(name), 10, {.inUse = true}); break;
            case 7: volume.Folder(record, folder, U16(name), {}); break;
            }
        }
        for (auto& section : sections)
            for (auto& line : section.second) expected.push_back(std::move(line));
    }
};

class ReadAheadScan : public test::UtcTest {
protected:
    static bool Same(const test::Listed& a, const test::Listed& b)
    {
        return a.folder == b.folder && a.name == b.name && a.entry == b.entry;
    }

    static void ExpectListing(const ScanRun& run, const LargeVolume& large)
    {
        ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
        const auto listing = run.Listing();
        ASSERT_EQ(listing.size(), large.expected.size());
        for (std::size_t i = 0; i < listing.size(); ++i)
            ASSERT_TRUE(Same(listing[i], large.expected[i]))
                << "line " << i << ": " << listing[i].folder << listing[i].name << ", expected "
                << large.expected[i].folder << large.expected[i].name;
        EXPECT_EQ(run.result.Counts.DeletedCount, static_cast<std::int32_t>(large.expected.size()));
        EXPECT_EQ(run.result.Counts.DeletedCount + run.result.Counts.LeftOut.Total(), large.deleted);
        EXPECT_EQ(run.result.Counts.LostFolderCount, large.lost);
        EXPECT_FALSE(run.result.Stopped);
    }
};

TEST_F(ReadAheadScan, ListsWhatOneThreadWouldInTheSameOrder)
{
    const LargeVolume large;
    ScanRun run;
    run.Find(large.volume.Device());
    ExpectListing(run, large);
}

// From an image file the MFT's pages are mapped rather than read; the scan must not notice.
TEST_F(ReadAheadScan, AMappedImageListsTheSame)
{
    const LargeVolume large(8);
    const auto image = std::filesystem::temp_directory_path() / ("velmora-large-" + std::to_string(::getpid()) + ".img");
    {
        const auto bytes = large.volume.Build();
        std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    }
    ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(image.string()));
    ExpectListing(run, large);
    std::filesystem::remove(image);
}

TEST_F(ReadAheadScan, StopKeepsExactlyWhatWasStored)
{
    const LargeVolume large;
    constexpr std::size_t StopAt = 4000;
    ScanRun run;
    run.host.onPump = [&] {
        if (run.state.ScanActive && run.state.Results.LineCount() == StopAt) run.state.ScanActive = false;
    };
    run.Find(large.volume.Device());
    EXPECT_TRUE(run.result.Stopped);
    EXPECT_EQ(run.state.Results.LineCount(), StopAt);
    EXPECT_EQ(run.result.Counts.DeletedCount, static_cast<std::int32_t>(StopAt));
}

// What is listed when the records in `lost` are not: every other file as before. Its
// place in the store may move (a folder first met later), and a lost folder's number.
void ExpectListingWithout(const ScanRun& run, const LargeVolume& large, const UnreadableRecords& lost)
{
    std::map<std::int64_t, test::Listed> expected, listed;
    for (const test::Listed& line : large.expected)
        if (!lost.Contains(line.entry.RecordOffset / 1024)) expected[line.entry.RecordOffset] = line;
    for (const test::Listed& line : run.Listing()) listed[line.entry.RecordOffset] = line;
    ASSERT_EQ(listed.size(), expected.size());
    for (const auto& [offset, want] : expected) {
        SCOPED_TRACE(want.name);
        const auto found = listed.find(offset);
        ASSERT_NE(found, listed.end());
        EXPECT_EQ(found->second.entry, want.entry);
        EXPECT_EQ(found->second.name, want.name);
        if (want.folder.rfind("C:\\Folder ", 0) != 0) {
            EXPECT_EQ(found->second.folder, want.folder);
        }
    }
}

// Records that could not be read are passed over by the thread ahead and by the scan,
// and counted; the records around them are listed as before.
TEST_F(ReadAheadScan, RecordsThatCouldNotBeReadAreSkippedByBothThreads)
{
    const LargeVolume large;
    auto device = std::make_shared<test::FaultyDevice>(large.volume.Device());
    const std::uint64_t mft = SyntheticVolume::MFTCluster * 512;
    // Files only: a folder that cannot be read takes its files with it.
    device->BadRanges = {{mft + 5011 * 1024, mft + 5014 * 1024}, {mft + 9001 * 1024 + 512, mft + 9002 * 1024}};
    ScanRun run;
    run.Find(device);
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    const UnreadableRecords& lost = run.state.MFT.Unreadable;
    EXPECT_EQ(run.result.Counts.UnreadableCount, 4);
    EXPECT_TRUE(lost.Contains(5011) && lost.Contains(5013) && lost.Contains(9001));
    EXPECT_FALSE(lost.Contains(5010) || lost.Contains(5014) || lost.Contains(9000));
    ExpectListingWithout(run, large, lost);
}

} // namespace
} // namespace velmora
