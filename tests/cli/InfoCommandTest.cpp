#include "FixtureManifest.h"
#include "RunCommand.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace velmora {
namespace {

using test::RunCommand;

const std::string Cli = test::BinDir() + "/velmora-cli";

struct InfoOutput {
    std::map<std::string, std::string> fields;
    std::vector<std::string> extents;
};

InfoOutput Parse(const std::string& text)
{
    InfoOutput info;
    std::stringstream lines(text);
    std::string line;
    bool inExtents = false;
    while (std::getline(lines, line)) {
        if (inExtents) {
            info.extents.push_back(line);
        } else if (line == "MFTExtents:") {
            inExtents = true;
        } else if (auto colon = line.find(": "); colon != std::string::npos) {
            info.fields[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    return info;
}

TEST(VelmoraCliInfo, AgreesWithTheReferenceToolsOnEveryFixture)
{
    const auto fixtures = test::AllFixtures();
    ASSERT_FALSE(fixtures.empty());
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.volume);
        const auto result = RunCommand(Cli, {"info", fixture.ImagePath()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const InfoOutput info = Parse(result.out);
        EXPECT_EQ(info.fields.at("Drive"), "C:");
        EXPECT_EQ(info.fields.at("BytesPerSector"), std::to_string(fixture.bytesPerSector));
        EXPECT_EQ(info.fields.at("SectorsPerCluster"), std::to_string(fixture.sectorsPerCluster));
        EXPECT_EQ(info.fields.at("TotalSectors"), std::to_string(fixture.totalSectors));
        EXPECT_EQ(info.fields.at("MFTCluster"), std::to_string(fixture.mftCluster));
        EXPECT_EQ(info.fields.at("MFTRecordSize"), std::to_string(fixture.mftRecordSize));
        std::vector<std::string> expected;
        for (const auto& run : fixture.mftExtents)
            expected.push_back(std::to_string(run.LCN) + "=" + std::to_string(run.Count));
        EXPECT_EQ(info.extents, expected);
    }
}

TEST(VelmoraCliInfo, ReportsTheWarningAndExitsWith2)
{
    struct Case {
        const char* name;
        std::string volume;
        std::string warning;
        std::string reason;
    };
    const Case cases[] = {
        {"missing volume", "/nonexistent/volume.img", "Drive not found!", "No such file or device: /nonexistent/volume.img"},
        {"not a volume", "/dev/null", "Access to boot sector denied!",
         "Could not read /dev/null: neither a file nor a block device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = RunCommand(Cli, {"info", c.volume});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, c.warning + "\n" + c.reason + "\n");
    }
}

TEST(VelmoraCli, AnswersHelpAndVersionOnStandardOutput)
{
    struct Case {
        std::vector<std::string> args;
        std::string outStart;
    };
    const Case cases[] = {
        {{"--help"}, "Usage: velmora-cli COMMAND SOURCE [--partition N]\n"},
        {{"-h"}, "Usage: velmora-cli COMMAND SOURCE [--partition N]\n"},
        {{"--version"}, "velmora-cli " + std::string(Version) + "\n"},
    };
    for (const Case& c : cases) {
        const auto result = RunCommand(Cli, c.args);
        EXPECT_EQ(result.exitCode, 0) << c.args[0];
        EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart) << c.args[0];
        EXPECT_EQ(result.err, "") << c.args[0];
    }
}

TEST(VelmoraCliInfo, WrongUsageShowsHowToUseIt)
{
    const auto result = RunCommand(Cli, {"info"});
    EXPECT_EQ(result.exitCode, 64);
    EXPECT_NE(result.err.find("Usage: velmora-cli"), std::string::npos);
}

} // namespace
} // namespace velmora
