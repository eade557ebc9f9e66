/*
 * Checks what the info command prints for usable volumes, for sources it must refuse, and for
 * help, version and wrong usage. For each fixture the printed text is parsed into labelled fields
 * and a list of extents, which are compared with the manifest's values. The refused sources are
 * partly built here as small images in the temporary folder, each made to reach one particular
 * message, and removed once their case has run. Success and help go to standard output, while
 * refusals leave it empty and explain themselves on standard error.
 */
#include "FixtureManifest.h"
#include "RunCommand.h"
#include "Version.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace velmora {
namespace {

using test::RunCommand;

const std::string Cli = test::BinDir() + "/velmora-cli";

struct InfoOutput {
    std::map<std::string, std::string> fields;
    std::vector<std::string> extents;
};

// Splits each line at its first ": ", so "Drive: C:" gives the key Drive and the value C:. From
// the MFTExtents: heading on, every line is taken whole as an extent, so that section has to come
// last. Earlier lines without a separator are dropped.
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
    // Without this an empty manifest would skip the loop and the test would pass having checked
    // nothing.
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
        // The vectors are compared element by element, so the runs must be printed in the
        // manifest's order too.
        for (const auto& run : fixture.mftExtents)
            expected.push_back(std::to_string(run.LCN) + "=" + std::to_string(run.Count));
        EXPECT_EQ(info.extents, expected);
    }
}

// The process number in the name keeps test processes running side by side from overwriting each
// other's images. The stream is a temporary, closed at the end of its statement, so the bytes are
// written out before the path is returned. The caller removes the file.
std::string TempImage(const std::string& name, const std::vector<std::byte>& bytes)
{
    const auto path = std::filesystem::temp_directory_path() / ("velmora-info-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// A failed check prints nothing on standard output: no geometry there is to trust. A
// source read whole that holds no NTFS says what it holds; a damaged NTFS boot sector
// names what is wrong with it.
TEST(VelmoraCliInfo, ReportsTheWarningAndExitsWith2)
{
    // An MBR with a Linux partition and a swap partition, neither with anything on it.
    std::vector<std::byte> linuxDisk(256 * 1024);
    // Partition entries are 16 bytes each from offset 446: slot 1 begins at 462, with its type at
    // 466, its first sector at 470 and its sector count at 474. The numbers are little-endian and
    // below 256, so setting the low byte is enough. Both partitions, sectors 1 to 100 and 200 to
    // 299, fit in the 512 sectors of the image.
    for (const auto& [slot, type, start] : {std::tuple{0, 0x83, 1}, std::tuple{1, 0x82, 200}}) {
        const std::size_t entry = 446 + 16 * static_cast<std::size_t>(slot);
        linuxDisk[entry + 4] = static_cast<std::byte>(type);
        linuxDisk[entry + 8] = static_cast<std::byte>(start);
        linuxDisk[entry + 12] = std::byte{100};
    }
    linuxDisk[510] = std::byte{0x55};
    linuxDisk[511] = std::byte{0xAA};
    // The basic volume with 3000 bytes per sector in its boot sector and 3 sectors per
    // cluster in its backup.
    auto badBoot = test::ReadWholeFileBytes(test::Fixture("basic").ImagePath());
    // The field is little-endian: B8 then 0B reads as 0x0BB8, which is 3000.
    badBoot[0x0B] = std::byte{0xB8};
    badBoot[0x0C] = std::byte{0x0B};
    // The backup is addressed from the image's end, in its last 512 bytes. Both copies have to be
    // unusable for the expected message, which rules out each of them.
    badBoot[badBoot.size() - 512 + 0x0D] = std::byte{3};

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
        {"nothing but zeros", TempImage("zeros.img", std::vector<std::byte>(64 * 1024)), "No NTFS volume found!",
         "Not NTFS: no file system was recognised on it"},
        {"a disk without NTFS", TempImage("linux.img", linuxDisk), "No NTFS volume found!",
         "Not NTFS: this is a disk whose partition table holds 2 partitions, none of them NTFS: #1 Linux: none, "
         "#2 Linux swap: none"},
        {"both boot sectors damaged", TempImage("badboot.img", badBoot), "Access to boot sector denied!",
         "The boot sector cannot be used (its sector size is not a power of two from 512 to 4096 bytes), and neither "
         "can its backup in the volume's last sector (or the image ends before it)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = RunCommand(Cli, {"info", c.volume});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.warning + "\n" + c.reason + "\n");
        // Deletes only what TempImage made; the rfind from position 0 is a starts-with test, so a
        // case such as /dev/null is left alone.
        if (c.volume.rfind(std::filesystem::temp_directory_path().string(), 0) == 0) std::filesystem::remove(c.volume);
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
        // Only the beginning is compared, so the help text may grow after its first line without
        // touching this test.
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
