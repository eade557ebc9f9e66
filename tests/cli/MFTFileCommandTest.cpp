// `scan --mft FILE [SOURCE]` and `restore --mft FILE SOURCE`: an extracted $MFT listed, and
// restored from with the volume it came from.

#include "../recovery/RestoreFixture.h"
#include "BareMFT.h"
#include "FixtureManifest.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <regex>
#include <sstream>

namespace velmora {
namespace {

using test::Lines;

using test::RunCommand;

const std::string Cli = test::BinDir() + "/velmora-cli";

// Fixes the time zone to UTC for each test, since listings hold creation times and would otherwise
// depend on the machine's setting.
class VelmoraCliMFTFile : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("TZ", "UTC", 1); }
    void TearDown() override { ::unsetenv("TZ"); }
    test::TempFolder folder;
};

// A listing line without its verdict column: folder, name, size, created.
std::string WithoutVerdict(const std::string& line)
{
    std::size_t at = 0;
    // The first search starts at 0 and each later one just past the tab found before, so four
    // rounds end on the fourth tab. For tabs at 1, 3, 5 and 7 the result is the first 7
    // characters. A line with fewer than four tabs comes back whole.
    for (int tab = 0; tab < 4 && at != std::string::npos; ++tab) at = line.find('\t', at + (tab > 0));
    return at == std::string::npos ? line : line.substr(0, at);
}

// Takes the text after the last tab, which is the verdict only in the default listing; a line
// without a tab gives an empty string.
std::string Verdict(const std::string& line)
{
    const auto at = line.rfind('\t');
    return at == std::string::npos ? "" : line.substr(at + 1);
}

// The record numbers of the files a JSON listing holds, in its order.
std::vector<std::size_t> Records(const std::string& json)
{
    std::vector<std::size_t> records;
    // The capture group holds the digits alone, which is what stoull receives below.
    const std::regex record("\"record\":([0-9]+)");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), record); it != std::sregex_iterator(); ++it)
        records.push_back(std::stoull((*it)[1]));
    return records;
}

// A restore's report with the output folder taken out of it.
std::string ReportWithout(const std::string& report, const std::string& outFolder)
{
    return std::regex_replace(report, std::regex(std::filesystem::canonical(outFolder).string()), "OUT");
}

// Scans each fixture's MFT without its volume and compares the lines pairwise with the scan of the
// image. Everything but the verdict must agree, apart from folder names that cannot be resolved
// from the MFT alone.
TEST_F(VelmoraCliMFTFile, ListsWhatTheVolumesScanListsAndSaysThereIsNoData)
{
    for (const auto& fixture : test::AllFixtures()) {
        SCOPED_TRACE(fixture.volume);
        const std::string mft = folder / (fixture.volume + ".mft");
        test::WriteBytes(mft, test::BareMFTOf(fixture));
        const auto image = RunCommand(Cli, {"scan", fixture.ImagePath()});
        const auto bare = RunCommand(Cli, {"scan", "--mft", mft});
        ASSERT_EQ(bare.exitCode, 0) << bare.Describe();
        EXPECT_NE(bare.err.find("no volume was named"), std::string::npos) << bare.err;
        const auto theirs = Lines(image.out), mine = Lines(bare.out);
        // Must stop the test on a mismatch, because the loop reads both lists with the same index.
        ASSERT_EQ(mine.size(), theirs.size());
        ASSERT_GE(mine.size(), 2u);
        for (std::size_t i = 0; i + 2 < mine.size(); ++i) {
            // A folder named only through an attribute list in clusters becomes a lost folder.
            const std::string myLine = WithoutVerdict(mine[i]), theirLine = WithoutVerdict(theirs[i]);
            if (myLine != theirLine) {
                EXPECT_TRUE(myLine.starts_with("C:\\Folder ")) << myLine;
                // Compares from the first tab on, so only the folder column may differ; name, size
                // and creation time still have to match.
                EXPECT_EQ(myLine.substr(myLine.find('\t')), theirLine.substr(theirLine.find('\t')));
            }
            EXPECT_EQ(Verdict(mine[i]), "unknown: no volume to read from: only its MFT was scanned") << mine[i];
        }
        EXPECT_EQ(mine.back(), theirs.back());
    }
}

// Given the volume as well, the MFT file must lead to the same JSON, exit code and restore report
// as the volume alone, so the volume's own run serves as the expectation.
TEST_F(VelmoraCliMFTFile, WithItsVolumeListsAndRestoresAsTheVolumesScan)
{
    for (const auto& fixture : test::AllFixtures()) {
        SCOPED_TRACE(fixture.volume);
        const std::string mft = folder / (fixture.volume + ".mft");
        test::WriteBytes(mft, test::BareMFTOf(fixture));
        const auto image = RunCommand(Cli, {"scan", fixture.ImagePath(), "--json"});
        const auto bare = RunCommand(Cli, {"scan", "--mft", mft, fixture.ImagePath(), "--json"});
        EXPECT_EQ(bare.exitCode, image.exitCode) << bare.Describe();
        EXPECT_EQ(bare.out, image.out);

        // Each run gets its own folder, and the reports lie beside the folders instead of inside
        // them, apart from the restored files.
        const std::string theirOut = folder / (fixture.volume + "-image"), myOut = folder / (fixture.volume + "-mft");
        std::filesystem::create_directories(theirOut);
        std::filesystem::create_directories(myOut);
        const auto theirs = RunCommand(Cli, {"restore", fixture.ImagePath(), "--out", theirOut, "--report", theirOut + ".jsonl"});
        const auto mine =
            RunCommand(Cli, {"restore", "--mft", mft, fixture.ImagePath(), "--out", myOut, "--report", myOut + ".jsonl"});
        EXPECT_EQ(mine.exitCode, theirs.exitCode) << mine.Describe();
        const std::string myReport = ReportWithout(test::ReadWholeFile(myOut + ".jsonl"), myOut);
        // Two missing or empty reports would compare equal below, so one of them is checked for
        // content first.
        EXPECT_FALSE(myReport.empty());
        EXPECT_EQ(myReport, ReportWithout(test::ReadWholeFile(theirOut + ".jsonl"), theirOut));
    }
}

// An MFT file whose end is gone, or that holds garbage: the records it holds are listed,
// what is missing is named, and nothing hangs.
TEST_F(VelmoraCliMFTFile, ACutOrDamagedFileListsWhatItHoldsAndSaysWhatIsMissing)
{
    const auto fixture = test::Fixture("basic");
    const std::vector<std::byte> whole = test::BareMFTOf(fixture);
    const auto recordSize = static_cast<std::size_t>(fixture.mftRecordSize);
    const auto image = RunCommand(Cli, {"scan", fixture.ImagePath(), "--json"});
    // A fixed seed gives the same garbage in each run, so a failure can be repeated.
    std::mt19937 random(25);
    const auto garbage = [&](std::size_t bytes) {
        std::vector<std::byte> noise(bytes);
        for (std::byte& b : noise) b = static_cast<std::byte>(random());
        return noise;
    };
    // Records whole before the damage: up to the middle one of the files listed.
    std::vector<std::size_t> records = Records(image.out);
    // Ensures that the middle record has listed files on both sides, so the damage both spares and
    // hides something.
    ASSERT_GT(records.size(), 2u);
    std::sort(records.begin(), records.end());
    // The first record that is damaged, and also the number of whole records before it, since
    // records count from 0. If the listed files were in records 64 to 68, this would be 66, and
    // only the files in 64 and 65 could still be expected.
    const std::size_t Kept = records[records.size() / 2];

    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
        int exitCode;
        std::vector<std::string> said; // on stderr
    };
    // Ends halfway through record Kept: with 1024-byte records and Kept at 66 that is 67584 + 512
    // = 68096 bytes.
    std::vector<std::byte> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(Kept * recordSize + recordSize / 2));
    std::vector<std::byte> noisy(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(Kept * recordSize));
    // Fills up to the original length, so this case differs from the cut one in content and not in
    // size.
    const auto tail = garbage(whole.size() - noisy.size());
    noisy.insert(noisy.end(), tail.begin(), tail.end());
    // The half record counts as one that should be there, hence Kept + 1 records of which 1 is
    // past the end. Missing records give exit code 3; garbage in their place gives 0 and no
    // required message.
    const Case cases[] = {
        {"its end cut off inside a record", cut, 3,
         {"the MFT file ends after " + std::to_string(Kept) + " of the", "1 of the MFT's " + std::to_string(Kept + 1) +
                                                                              " records lie past the end"}},
        {"garbage after its first records", noisy, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mft = folder / "damaged.mft";
        test::WriteBytes(mft, c.bytes);
        // The time limit turns a hang into a failure, which the check for a normal exit below
        // reports.
        const auto result = RunCommand(Cli, {"scan", "--mft", mft, fixture.ImagePath(), "--json"}, std::chrono::seconds(60));
        ASSERT_TRUE(result.Exited()) << result.Describe();
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        for (const std::string& said : c.said) EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
        // Every file the whole MFT lists before the damage, and none after it.
        std::vector<std::size_t> before;
        for (const std::size_t record : records)
            if (record < Kept) before.push_back(record);
        std::vector<std::size_t> listed = Records(result.out);
        std::sort(listed.begin(), listed.end());
        // Both lists are sorted and compared whole, so a record listed twice fails as surely as a
        // missing or invented one.
        EXPECT_EQ(listed, before);
    }
}

// Exit code 2 stands for input that cannot be used, 64 for arguments that do not make a valid
// request, such as a restore without the volume that holds the data.
TEST_F(VelmoraCliMFTFile, WhatIsNoMFTFileOrNoRestoreIsRefusedWithTheReason)
{
    const auto fixture = test::Fixture("basic");
    const std::string mft = folder / "basic.mft";
    test::WriteBytes(mft, test::BareMFTOf(fixture));
    std::mt19937 random(24);
    std::vector<std::byte> noise(1 << 20);
    for (std::byte& b : noise) b = static_cast<std::byte>(random());
    const std::string garbage = folder / "noise.bin", empty = folder / "empty.bin";
    test::WriteBytes(garbage, noise);
    test::WriteBytes(empty, {});
    const std::string out = folder / "out";
    std::filesystem::create_directories(out);

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string said;
    };
    const Case cases[] = {
        {"a file of noise", {"scan", "--mft", garbage}, 2, "holds no MFT"},
        {"an empty file", {"scan", "--mft", empty}, 2, "holds no MFT"},
        {"a folder", {"scan", "--mft", folder.Path().string()}, 2, "it is no regular file"},
        {"a file not there", {"scan", "--mft", folder / "gone.mft"}, 2, "No such file or directory"},
        {"a partition without a source", {"scan", "--mft", mft, "--partition", "1"}, 64, "name the source"},
        {"a restore without a volume", {"restore", "--mft", mft, "--out", out}, 64, "not their data"},
        {"a source that is no volume", {"scan", "--mft", mft, garbage}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = RunCommand(Cli, c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.Describe();
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // The output folder is shared by all cases and checked after each, so the case that first
        // writes into it is the one named in the trace.
        EXPECT_TRUE(std::filesystem::is_empty(out));
    }
}

} // namespace
} // namespace velmora
