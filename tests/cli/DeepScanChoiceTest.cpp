#include "DamageCases.h"
#include "FakeDevices.h"
#include "FixtureManifest.h"
#include "RunCommand.h"
#include "TemporaryFolder.h"
#include "cli/DeepScanCommand.h"
#include "platform/FileVolumeDevice.h"
#include "recovery/FileListRows.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::FixtureManifest;
using test::RunCommand;

const std::string Cli = test::BinDir() + "/velmora-cli";

// A fixture image as the case has it: damaged in a copy in `folder`, or as it is.
std::string CaseImage(const FixtureManifest& fixture, const char* damage, const std::string& folder)
{
    return damage ? test::CopyWithDamage(fixture, test::DamageCaseNamed(damage), folder) : fixture.ImagePath();
}

// A plain scan that cannot read the volume as NTFS, or that finds the MFT a quick format
// leaves, names the deep scan, with the partition it picked; an intact volume's does not.
struct OfferCase {
    const char* name;
    const char* fixture;
    const char* damage; // nullptr: the image as it is
    std::vector<std::string> extra;
    int exitCode;
    const char* suggestion; // after "Try: velmora-cli scan IMAGE"; nullptr: none
};

const OfferCase OfferCases[] = {
    {"BootSectorsGone", "populated4k", "boot-sectors", {}, 2, " --deep\n"},
    {"BootSectorsOfAPartitionGone", "disk-mbr", "boot-sectors", {"--partition", "1"}, 2, " --deep --partition 1\n"},
    {"RecordZeroAndMirrorGone", "populated64k", "record0-and-mirror", {}, 2, " --deep\n"},
    {"QuickFormatted", "formatted64k", nullptr, {}, 0, " --deep\n"},
    {"Intact", "populated4k", nullptr, {}, 0, nullptr},
    {"IntactPartition", "disk-gpt", nullptr, {"--partition", "1"}, 0, nullptr},
};

class DeepScanOffer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(DeepScanOffer, APlainScanNamesTheDeepScanWhenItsChecksFailOrTheMFTLooksFormatted)
{
    const OfferCase& c = GetParam();
    test::TemporaryFolder scratch;
    const std::string image = CaseImage(test::DamagedFixture(c.fixture), c.damage, scratch.path.string());
    std::vector<std::string> args{"scan", image};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto result = RunCommand(Cli, args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.Describe();
    if (c.suggestion)
        EXPECT_NE(result.err.find("Try: velmora-cli scan " + image + c.suggestion), std::string::npos) << result.err;
    else
        EXPECT_EQ(result.err.find("--deep"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, DeepScanOffer, ::testing::ValuesIn(OfferCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the deep scan reads: the volume a command picks, or the whole source when no volume
// can be placed in it, or when partition 0 asks for it.
struct ReadCase {
    const char* name;
    const char* fixture;
    const char* damage;
    std::vector<std::string> extra;
    std::string reads; // "the N bytes of ...", the image's path after it
    const char* found; // the listing's count line
};

// Every file of the 4 KiB volume with data, deleted and live.
constexpr const char* Found4k = "Found 972 deleted files, 465 existing files and 0 folders.\n";

const ReadCase ReadCases[] = {
    {"TheOneNTFSPartition", "disk-mbr", nullptr, {}, "the 41943040 bytes of partition 1 of ", Found4k},
    {"TheWholeDiskAsPartitionZero", "disk-mbr", nullptr, {"--partition", "0"}, "the 50331648 bytes of ", Found4k},
    {"AVolumeFoundBySearch", "disk-mbr", "mbr-zeroed", {}, "the 41943040 bytes of volume 1 (found by search at byte 1048576) of ",
     Found4k},
    {"TheWholeDiskWhenNoVolumeCanBePlaced", "disk-gpt", "boot-sectors", {}, "the 50331648 bytes of ", Found4k},
    {"ABareVolume", "populated64k", nullptr, {}, "the 67108864 bytes of ",
     "Found 792 deleted files, 346 existing files and 0 folders.\n"},
};

class DeepScanReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DeepScanReads, ThePickedVolumeOrTheWholeSource)
{
    const ReadCase& c = GetParam();
    test::TemporaryFolder scratch;
    const std::string image = CaseImage(test::DamagedFixture(c.fixture), c.damage, scratch.path.string());
    std::vector<std::string> args{"scan", image, "--deep"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto result = RunCommand(Cli, args);
    EXPECT_EQ(result.exitCode, 0) << result.Describe();
    EXPECT_EQ(result.err.rfind("Deep scan: reading " + c.reads + image + " for FILE records\n", 0), 0u) << result.err;
    EXPECT_NE(result.out.find(c.found), std::string::npos) << result.out.substr(result.out.size() > 300 ? result.out.size() - 300 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeepScanReads, ::testing::ValuesIn(ReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two volumes one after another with no boot sector between them: the read of the whole
// image finds both, each its own file system, lists the one with more records and, asked,
// the other.
TEST(DeepScanFileSystems, AWholeDiskOfTwoVolumesListsEachApartAndPicksTheLikeliest)
{
    test::TemporaryFolder scratch;
    const FixtureManifest first = test::DamagedFixture("populated4k"), second = test::DamagedFixture("populated64k");
    const std::string disk = (scratch.path / "two.img").string();
    {
        std::ofstream out(disk, std::ios::binary);
        for (const FixtureManifest* fixture : {&first, &second}) {
            std::ifstream in(test::CopyWithDamage(*fixture, test::DamageCaseNamed("boot-sectors"), scratch.path.string()),
                             std::ios::binary);
            out << in.rdbuf();
        }
        ASSERT_TRUE(out.flush());
    }
    const auto firstBytes = std::filesystem::file_size(first.ImagePath());

    const auto json = RunCommand(Cli, {"scan", disk, "--deep", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.Describe();
    const std::string expected =
        R"("fileSystems":[{"number":1,"startByte":0,"sizeBytes":)" + std::to_string(firstBytes) +
        R"(,"clusterBytes":4096,"geometry":"inferred",)";
    EXPECT_NE(json.out.find(expected), std::string::npos) << json.out.substr(0, 1200);
    EXPECT_NE(json.out.find(R"({"number":2,"startByte":)" + std::to_string(firstBytes) +
                            R"(,"sizeBytes":67108864,"clusterBytes":65536,"geometry":"inferred",)"),
              std::string::npos)
        << json.out.substr(0, 1200);
    EXPECT_NE(json.out.find(R"(],"fileSystem":1,"searchedBytes":)"), std::string::npos);
    EXPECT_NE(json.out.find(R"("unreadBytes":[],"partial":false)"), std::string::npos);
    EXPECT_NE(json.err.find("Listing file system 1 (--filesystem K lists another)"), std::string::npos) << json.err;

    // A file each volume holds and the other does not, in its folder.
    const auto only = [](const FixtureManifest& in, const FixtureManifest& notIn) {
        std::set<std::string> other;
        for (const auto& file : notIn.files) other.insert(file.path);
        for (const auto& file : in.files)
            if (file.size > 0 && !other.count(file.path)) return file;
        return test::ManifestFile{};
    };
    for (const auto& [number, fixture, other] : {std::tuple{"1", &first, &second}, std::tuple{"2", &second, &first}}) {
        SCOPED_TRACE(number);
        const test::ManifestFile file = only(*fixture, *other);
        ASSERT_FALSE(file.path.empty());
        std::string line = "C:" + file.Folder() + "\t" + file.Name() + "\t" + std::to_string(file.size) + "\t";
        std::replace(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(line.find('\t')), '/', '\\');
        const auto listed = RunCommand(Cli, {"scan", disk, "--deep", "--filesystem", number});
        ASSERT_EQ(listed.exitCode, 0) << listed.Describe();
        EXPECT_NE(listed.out.find(line), std::string::npos) << line;
        EXPECT_EQ(listed.out.find("C:" + only(*other, *fixture).path), std::string::npos);
    }

    const auto none = RunCommand(Cli, {"scan", disk, "--deep", "--filesystem", "3"});
    EXPECT_EQ(none.exitCode, 64);
    EXPECT_NE(none.err.find("There is no file system 3: pick one of 1-2 with --filesystem K"), std::string::npos) << none.err;
    EXPECT_EQ(RunCommand(Cli, {"scan", disk, "--filesystem", "1"}).exitCode, 64) << "--filesystem goes with --deep";
}

// An image cut short in the middle of its volume: the files whose clusters lay past the
// cut are not called intact, however whole their records are.
TEST(DeepScanCutImage, FilesPastTheImagesEndAreNotIntact)
{
    const FixtureManifest fixture = test::DamagedFixture("populated4k");
    const test::TemporaryFolder scratch;
    const std::string damaged = test::CopyWithDamage(fixture, test::DamageCaseNamed("boot-sectors"), scratch.path.string());
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) / 2);

    const auto scan = RunCommand(Cli, {"scan", damaged, "--deep"});
    ASSERT_TRUE(scan.Exited()) << scan.Describe();
    EXPECT_NE(scan.out.find("lie past the end of the image or disk"), std::string::npos) << scan.out;
}

// The deep scan's read over a device that fails or ends where the case says: the bytes
// left unread are named with why, the listing is partial, the records there are not listed
// and those elsewhere are.
struct FaultCase {
    const char* name;
    std::uint64_t firstBadRecord; // records of the MFT from here...
    std::uint64_t endRecord;      // ...up to here fail, or, with endsThere, the device ends
    bool endsThere;
    std::string_view reason;
};

const FaultCase FaultCases[] = {
    {"BadSectorsInTheMFT", 300, 304, false, "readFailed"},
    {"ImageCutShortInTheMFT", 1000, 0, true, "pastDeviceEnd"},
};

class DeepScanFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DeepScanFaults, NamesTheUnreadBytesAndListsWhatWasRead)
{
    const FaultCase& c = GetParam();
    const FixtureManifest fixture = test::DamagedFixture("populated4k");
    const auto imageBytes = std::filesystem::file_size(fixture.ImagePath());
    auto faulty = std::make_shared<test::FaultyDevice>(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    const auto badBegin = static_cast<std::uint64_t>(fixture.RecordOffset(static_cast<std::int64_t>(c.firstBadRecord)));
    if (c.endsThere) faulty->EndsAt = badBegin;
    else faulty->BadRanges.push_back({badBegin, static_cast<std::uint64_t>(fixture.RecordOffset(static_cast<std::int64_t>(c.endRecord)))});

    cli::CommandVolume chosen;
    chosen.Opened.Path = fixture.ImagePath();
    chosen.Opened.SizeBytes = imageBytes;
    chosen.Opened.Device = faulty;
    chosen.Chosen.SizeBytes = imageBytes;
    chosen.Chosen.Device = faulty;
    ScanState state;
    state.Listing = ListedFiles::All;
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(err);
    auto scanned = cli::DeepScanVolume(state, chosen, std::nullopt, err);
    std::string said(static_cast<std::size_t>(std::ftell(err)), '\0');
    std::rewind(err);
    said.resize(std::fread(said.data(), 1, said.size(), err));
    std::fclose(err);
    SCOPED_TRACE(said);
    auto* deep = std::get_if<cli::DeepScanOutcome>(&scanned);
    ASSERT_TRUE(deep) << "exit code " << std::get<int>(scanned);

    EXPECT_TRUE(deep->Partial());
    ASSERT_FALSE(deep->Unread.empty());
    const UnreadRange& unread = deep->Unread.front();
    EXPECT_LE(unread.Begin, badBegin);
    EXPECT_GT(unread.End, badBegin);
    EXPECT_EQ(cli::UnreadableWord(unread.Why), c.reason);
    std::string json;
    cli::AppendDeepScanJson(json, *deep);
    EXPECT_NE(json.find(R"("unreadBytes":[{"firstByte":)" + std::to_string(unread.Begin)), std::string::npos) << json;
    EXPECT_NE(json.find(R"("partial":true)"), std::string::npos) << json;

    std::set<std::int64_t> listed;
    for (const std::u16string& section : state.Results.SectionNames())
        for (const FileRow& row : FileListRows(state.Results, section)) listed.insert(row.RecordOffset / fixture.mftRecordSize);
    std::size_t readAndListed = 0;
    for (const test::ManifestFile& file : fixture.files) {
        if (file.size == 0) continue;
        const bool unreadRecord = static_cast<std::uint64_t>(file.record) >= c.firstBadRecord &&
                                  (c.endsThere || static_cast<std::uint64_t>(file.record) < c.endRecord);
        EXPECT_EQ(listed.count(file.record) == 1, !unreadRecord) << file.path << " (record " << file.record << ")";
        readAndListed += !unreadRecord;
    }
    EXPECT_GT(readAndListed, 100u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeepScanFaults, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
