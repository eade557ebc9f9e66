/*
 * Runs the command-line program on fixture volumes with the --existing and --all choices and holds
 * its output against a table of live files kept here. The parameterised tests take one volume of
 * that table at a time, so a volume added there is covered by listing, combined listing and
 * restore alike. Listings are cut into lines and TAB fields, with the closing count lines treated
 * apart from the file lines. Two plain tests on the demo volume check the JSON form and the
 * refusal of conflicting arguments.
 */
#include "FixtureManifest.h"
#include "RunCommand.h"
#include "Sha256.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::Lines;
using test::Fields;

using test::RunCommand;

const std::string Cli = test::BinDir() + "/velmora-cli";

// A user file in use on a fixture volume, as The Sleuth Kit's fls lists it and the SHA-256
// of what its icat reads.
struct LiveFile {
    // Starts with the drive and ends in a backslash: folder and name joined give the lookup key,
    // and RestoredPath cuts off the first three characters.
    std::string folder; // as the listing names it
    std::string name;
    std::int64_t size = 0;
    std::string sha256;
};

// The file list must be complete, because the tests compare counts as well as entries: a live file
// left out here fails them.
struct LiveVolume {
    // Also becomes the test's name suffix, so it must be unique and hold only characters
    // GoogleTest accepts in a test name.
    std::string fixture;
    std::vector<LiveFile> files;
    // GoogleTest finds this by argument-dependent lookup and shows the fixture's name instead of a
    // dump of the struct.
    friend void PrintTo(const LiveVolume& volume, std::ostream* out) { *out << volume.fixture; }
};

// The 13 entries of demo are also written as a plain number in the JSON test below; change both
// together.
const std::vector<LiveVolume> LiveVolumes = {
    {"demo",
     {
         {"C:\\Documents\\", "Annual Report 2023.md", 1216, "abc0dbf8e7be892ce9ffe5608c62bf58d26df2972512e6cfcf67030270e6bd8f"},
         {"C:\\Documents\\", "Budget 2024.csv", 997, "b90cb0e51fbd546afee76368f53e6ad0bea5b505a7ca2f7c76aae207c6ef95b4"},
         {"C:\\Documents\\Letters\\", "Letter to Grandma.txt", 428, "e3a90a4da90431efe37f9483a9d3e2d63da44ed927b7e1c5c2c1c01975532804"},
         {"C:\\Documents\\Recipes\\", "Pancakes.txt", 440, "cacdfcdf05a834f525a66cf63de0fb99de2cb0f26da90e8c306a53b2951feabd"},
         {"C:\\Music\\", "metronome.wav", 2444, "6b552dee145f60f4e20aecc00157d3da8e97fb3c84a3f83ee101d6c3a990d9f0"},
         {"C:\\Music\\Playlists\\", "chill.m3u", 102, "c9772d3771b750002c9a1e7eb420023ead205e19050048e1b6ed111e677059f7"},
         {"C:\\Notes\\", "todo.txt", 99, "fa8a4c77a5a1950af1e8ba901b5f8841af2e7798f3146914fa966ac380bef27b"},
         {"C:\\Pictures\\", "sunset.png", 15274, "e2794e415a84952a0916271e7ff5f4fa5176449bf9275fc7c1e498bd1d58903d"},
         {"C:\\Pictures\\Vacation\\", "day2-beach.png", 7861, "dacd7a868ba07ca139c100fdf811ecb8dbf18b2604f060eebca1e9e63f8fde97"},
         {"C:\\Projects\\website\\docs\\", "CHANGELOG.md", 176, "6854e41524f406a768f35d6923a9dd03e686fae151081e281bfcd42df148dba7"},
         {"C:\\Projects\\website\\", "README.md", 304, "bd489b2391606f2061326bb592922f65bba83d094c32035d765cc0d688938037"},
         {"C:\\Projects\\website\\src\\", "main.cpp", 458, "c4fc7f5166e748c07c9a0dfdf79be246ce627655c6e49efbe939cde6730ead63"},
         {"C:\\Projects\\website\\src\\", "router.h", 254, "bf6eebc267f2f71b869c6e17dcc42084fdc1a9ac8c10b46d71ffa8147c83b172"},
     }},
    {"cluster512", {{"C:\\sub\\", "live.txt", 100, "eafd6809f4a1ef4f712b81e9edc45e7acb413a9355387a222fd3015d7062d51c"}}},
    {"cluster64k", {{"C:\\sub\\", "live.txt", 100, "719f6262cfc74fcb3994a647287635c498ea1a9e95ac39cc4d902e8034986de6"}}},
    {"sector4k", {{"C:\\nested\\", "live.txt", 500, "6796a5ff59f3ff09587c49f114ae88555c31d6489dc58c13836175eee2b58318"}}},
};

// The file lines of a TAB listing, sorted: every line but the closing count lines.
std::vector<std::string> FileLines(const std::string& listing, std::size_t closing = 2)
{
    std::vector<std::string> lines = Lines(listing);
    // The test for a short listing keeps the unsigned subtraction from wrapping: 15 lines leave
    // 13, a single line leaves none.
    lines.resize(lines.size() >= closing ? lines.size() - closing : 0);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// C:\Music\Playlists\ to Music/Playlists/, below a restore's destination.
std::string RestoredPath(const LiveFile& file)
{
    std::string path = file.folder.substr(3) + file.name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

class ExistingFilesCommand : public ::testing::TestWithParam<LiveVolume> {
protected:
    std::string Image() const { return test::Fixture(GetParam().fixture).ImagePath(); }
};

// Each listed line must find its path in the map and then removes it. A path listed twice
// therefore fails at its second line, and whatever remains at the end was never listed.
TEST_P(ExistingFilesCommand, ListsExactlyTheLiveUserFilesWithTheirPathsIntactAndMarked)
{
    const auto result = RunCommand(Cli, {"scan", Image(), "--existing"});
    ASSERT_EQ(result.exitCode, 0) << result.Describe();
    std::map<std::string, const LiveFile*> expected;
    for (const LiveFile& file : GetParam().files) expected[file.folder + file.name] = &file;

    const auto lines = Lines(result.out);
    // Has to stop the test on a mismatch: the next check indexes the second line from the end.
    ASSERT_EQ(lines.size(), expected.size() + 2) << result.out;
    EXPECT_EQ(lines[lines.size() - 2], "Found " + std::to_string(expected.size()) + " existing files and 0 folders.");
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        const auto fields = Fields(lines[i]);
        ASSERT_EQ(fields.size(), 6u) << lines[i];
        const auto found = expected.find(fields[0] + fields[1]);
        ASSERT_NE(found, expected.end()) << "not a live user file: " << lines[i];
        EXPECT_EQ(fields[2], std::to_string(found->second->size)) << lines[i];
        EXPECT_EQ(fields[4], "intact") << "its own clusters do not count against it: " << lines[i];
        EXPECT_EQ(fields[5], "existing") << lines[i];
        expected.erase(found);
    }
    // The message is built only when the check fails, and then the map holds at least one entry
    // for begin() to name.
    EXPECT_TRUE(expected.empty()) << "missing: " << expected.begin()->first;
}

// The expectation comes from the two separate listings, not from the table: default lines gain a
// sixth column, while --existing lines already carry theirs and are taken unchanged.
TEST_P(ExistingFilesCommand, AllListsTheDeletedFilesAsTodayAndTheExistingOnesBeside)
{
    const auto deleted = RunCommand(Cli, {"scan", Image()});
    const auto existing = RunCommand(Cli, {"scan", Image(), "--existing"});
    const auto all = RunCommand(Cli, {"scan", Image(), "--all"});
    ASSERT_EQ(all.exitCode, 0) << all.Describe();

    std::vector<std::string> expected;
    for (const std::string& line : FileLines(deleted.out)) {
        EXPECT_EQ(Fields(line).size(), 5u) << "the default listing has no sixth column: " << line;
        expected.push_back(line + "\tdeleted");
    }
    // Taken before the existing files are added, since the count line gives the two kinds
    // separately.
    const std::size_t deletedCount = expected.size();
    for (const std::string& line : FileLines(existing.out)) expected.push_back(line);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileLines(all.out), expected);

    const auto lines = Lines(all.out);
    ASSERT_GE(lines.size(), 2u);
    // The folder count is left open, but regex_match must fit the whole line, so nothing may
    // precede or follow the sentence.
    EXPECT_TRUE(std::regex_match(lines[lines.size() - 2],
                                 std::regex("Found " + std::to_string(deletedCount) + " deleted files, " +
                                            std::to_string(GetParam().files.size()) + " existing files and [0-9]+ folders\\.")))
        << lines[lines.size() - 2];
}

TEST_P(ExistingFilesCommand, RestoresEachLiveFileByteExact)
{
    test::TemporaryFolder out;
    // With an empty path the restored files would be looked up relative to the working directory.
    ASSERT_FALSE(out.path.empty());
    const auto result = RunCommand(Cli, {"restore", Image(), "--existing", "--out", out.path.string()});
    ASSERT_EQ(result.exitCode, 0) << result.Describe();
    // The expected line holds the resolved folder path, hence canonical(). Comparing the full text
    // also shows that nothing else went to standard output.
    EXPECT_EQ(result.out, std::to_string(GetParam().files.size()) + " files restored exactly, 0 partly, 0 not restored, into " +
                              std::filesystem::canonical(out.path).string() + "\n");
    for (const LiveFile& file : GetParam().files)
        EXPECT_EQ(test::Sha256OfFile((out.path / RestoredPath(file)).string()), file.sha256) << RestoredPath(file);
}

INSTANTIATE_TEST_SUITE_P(LiveFixtures, ExistingFilesCommand, ::testing::ValuesIn(LiveVolumes),
                         [](const auto& info) { return info.param.fixture; });

TEST(ExistingFilesJson, MarksEveryFileOnlyWhenTheListingIsNotTheDefault)
{
    const std::string image = test::Fixture("demo").ImagePath();
    const auto deleted = RunCommand(Cli, {"scan", image, "--json"});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.Describe();
    // The missing closing quote is deliberate: the search catches both "existing" and
    // "existingCount".
    EXPECT_EQ(deleted.out.find("\"existing"), std::string::npos) << "the default JSON keeps its shape";

    const auto all = RunCommand(Cli, {"scan", image, "--all", "--json"});
    ASSERT_EQ(all.exitCode, 0) << all.Describe();
    const auto count = [&](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    const std::size_t files = count(all.out, "{\"folder\":");
    EXPECT_EQ(count(all.out, ",\"existing\":true,"), 13u);
    // Together with the count above, this shows that every file entry carries one mark, true or
    // false.
    EXPECT_EQ(count(all.out, ",\"existing\":true,") + count(all.out, ",\"existing\":false,"), files);
    EXPECT_EQ(count(deleted.out, "{\"folder\":"), files - 13);
    EXPECT_NE(all.out.find("\"deletedCount\":" + std::to_string(files - 13) + ",\"existingCount\":13,"), std::string::npos)
        << all.out.substr(0, 200);
}

TEST(ExistingFilesArguments, OneChoiceOfFilesAtMostForScanAndRestore)
{
    const std::string image = test::Fixture("demo").ImagePath();
    test::TemporaryFolder out;
    const std::string dir = out.path.string();
    // Covers the two choices together, one choice given twice, and an unknown option; each must
    // end in exit code 64 and the usage text on standard error.
    const std::vector<std::vector<std::string>> malformed = {
        {"scan", image, "--all", "--existing"},
        {"scan", image, "--existing", "--existing"},
        {"scan", image, "--every"},
        {"restore", image, "--out", dir, "--all", "--all"},
        {"restore", image, "--out", dir, "--existing", "--all"},
    };
    for (const auto& args : malformed) {
        const auto result = RunCommand(Cli, args);
        EXPECT_EQ(result.exitCode, 64) << args.back();
        EXPECT_NE(result.err.find("Usage:"), std::string::npos) << args.back();
    }
    const auto help = RunCommand(Cli, {"--help"});
    EXPECT_NE(help.out.find("scan VOLUME [--all | --existing]"), std::string::npos);
    EXPECT_NE(help.out.find("restore VOLUME --out DIR [--all | --existing]"), std::string::npos);
}

} // namespace
} // namespace velmora
