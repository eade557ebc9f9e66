#include "FixtureManifest.h"
#include "RunCommand.h"
#include "Sha256.h"
#include "SourceFixtures.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::RunCommand;

const std::string Cli = test::BinDir() + "/velmora-cli";
constexpr std::uint64_t MiB = 1u << 20;

struct Zeroed {
    std::int64_t offset; // from the end when negative
    std::size_t length;
};

// A copy of a fixture with some of its bytes zeroed, as a user's damage leaves it.
fs::path DamagedCopy(const test::TemporaryFolder& folder, const std::string& fixture, const std::vector<Zeroed>& zeroed)
{
    const fs::path copy = folder.path / "damaged.img";
    fs::copy_file(fixture, copy);
    const auto size = static_cast<std::int64_t>(fs::file_size(copy));
    std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
    for (const Zeroed& z : zeroed) {
        file.seekp(z.offset < 0 ? size + z.offset : z.offset);
        const std::string zeros(z.length, '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    return copy;
}

struct FoundVolume {
    int partition;
    std::uint64_t start;
    std::uint64_t size;
    const char* label;
    const char* volume; // the raw fixture volume it is
};

struct LostTableCase {
    const char* name;
    const char* source; // in the source fixtures
    std::vector<Zeroed> zeroed;
    std::vector<FoundVolume> found;
};

void PrintTo(const LostTableCase& c, std::ostream* os) { *os << c.name; }

class LostTable : public ::testing::TestWithParam<LostTableCase> {};

// A disk whose partition table is gone lists its NTFS volumes found by search, each
// picked by its number; each scans as its raw volume does, and with no number given the
// scan asks for one.
TEST_P(LostTable, VolumesAreFoundBySearchAndScanAsTheRawVolume)
{
    const LostTableCase& c = GetParam();
    if (!test::HaveSourceFixture(c.source)) GTEST_SKIP() << c.source << " was not made";
    test::TemporaryFolder folder;
    const fs::path disk = DamagedCopy(folder, test::SourceFixture(c.source), c.zeroed);

    const auto listed = RunCommand(Cli, {"volumes", disk.string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::string expected = "Partition\tStart\tSize\tType\tFileSystem\tLabel\tName\n0\t0\t" +
                           std::to_string(fs::file_size(disk)) + "\t\tnone\t\t\n";
    for (const FoundVolume& v : c.found)
        expected += std::to_string(v.partition) + "\t" + std::to_string(v.start) + "\t" + std::to_string(v.size) +
                    "\tfound by search (boot sector and backup)\tNTFS\t" + v.label + "\t\n";
    EXPECT_EQ(listed.out, expected);

    const auto json = RunCommand(Cli, {"volumes", disk.string(), "--json"});
    EXPECT_NE(json.out.find("\"foundBySearch\":true,\"howFound\":\"boot sector and backup\",\"overlaps\":0}"),
              std::string::npos)
        << json.out;

    for (const FoundVolume& v : c.found) {
        SCOPED_TRACE(v.partition);
        const auto scanned = RunCommand(Cli, {"scan", disk.string(), "--partition", std::to_string(v.partition)});
        EXPECT_EQ(scanned.exitCode, 0) << scanned.err;
        EXPECT_EQ(scanned.out, RunCommand(Cli, {"scan", test::Fixture(v.volume).ImagePath()}).out);
    }
    if (c.found.size() > 1) {
        const auto unnamed = RunCommand(Cli, {"scan", disk.string()});
        EXPECT_EQ(unnamed.exitCode, 64);
        EXPECT_NE(unnamed.err.find("found by search"), std::string::npos) << unnamed.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Disks, LostTable,
    ::testing::Values(LostTableCase{"MBRZeroed",
                                    "mbr-disk.img",
                                    {{0, 512}},
                                    {{1, MiB, 16 * MiB, "Sector4K", "sector4k"},
                                     {2, 18 * MiB, 8 * MiB, "Cluster512", "cluster512"},
                                     {3, 27 * MiB, 32 * MiB, "Cluster64K", "cluster64k"}}},
                      LostTableCase{"MBRAndBothGPTCopiesZeroed",
                                    "gpt-disk.img",
                                    {{0, 34 * 512}, {-33 * 512, 33 * 512}},
                                    {{1, 2 * MiB, 32 * MiB, "Basic", "basic"}, {2, 34 * MiB, 32 * MiB, "Demo", "demo"}}}));

// The one volume found on a disk without a table is the one a scan and a restore take,
// with no number given; it restores as the raw volume does.
TEST(FoundVolume, IsScannedAndRestoredWithoutANumber)
{
    if (!test::HaveSourceFixture("gpt-disk.img")) GTEST_SKIP() << "no partitioned disk fixture";
    test::TemporaryFolder folder;
    // The whole table and the second volume's boot sectors are gone.
    const fs::path disk = DamagedCopy(folder, test::SourceFixture("gpt-disk.img"),
                                      {{0, 34 * 512}, {-33 * 512, 33 * 512}, {34 * MiB, 512}, {66 * MiB - 512, 512}});
    const auto scanned = RunCommand(Cli, {"scan", disk.string()});
    EXPECT_EQ(scanned.exitCode, 0) << scanned.err;
    EXPECT_EQ(scanned.out, RunCommand(Cli, {"scan", test::Fixture("basic").ImagePath()}).out);

    const fs::path out = folder.path / "out", raw = folder.path / "raw";
    fs::create_directories(out);
    fs::create_directories(raw);
    const auto restored = RunCommand(Cli, {"restore", disk.string(), "--out", out.string()});
    const auto restoredRaw = RunCommand(Cli, {"restore", test::Fixture("basic").ImagePath(), "--out", raw.string()});
    EXPECT_EQ(restored.exitCode, restoredRaw.exitCode) << restored.err;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(raw)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const fs::path mine = out / fs::relative(entry.path(), raw);
        ASSERT_TRUE(fs::exists(mine)) << mine;
        EXPECT_EQ(test::Sha256OfFile(mine.string()), test::Sha256OfFile(entry.path().string())) << mine;
    }
    EXPECT_GT(files, 0u);

    const auto info = RunCommand(Cli, {"info", disk.string()});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Partition: 1\n"), std::string::npos) << info.out;
}

// A volume whose first sector is gone is found by the backup in its last sector.
TEST(FoundVolume, ByItsBackupBootSectorAlone)
{
    if (!test::HaveSourceFixture("mbr-disk.img")) GTEST_SKIP() << "no partitioned disk fixture";
    test::TemporaryFolder folder;
    const fs::path disk = DamagedCopy(folder, test::SourceFixture("mbr-disk.img"), {{0, 512}, {18 * MiB, 512}});
    const auto listed = RunCommand(Cli, {"volumes", disk.string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("2\t18874368\t8388608\tfound by search (backup boot sector only)\tNTFS\tCluster512\t\n"),
              std::string::npos)
        << listed.out;
    const auto scanned = RunCommand(Cli, {"scan", disk.string(), "--partition", "2"});
    EXPECT_EQ(scanned.exitCode, 0) << scanned.err;
    EXPECT_EQ(scanned.out, RunCommand(Cli, {"scan", test::Fixture("cluster512").ImagePath()}).out);
}

// When no boot sector survives, neither the first nor its backup, the search finds
// nothing and `volumes` says so; the scan warns that no NTFS volume is there, and names
// the deep scan, which needs no boot sector.
TEST(FoundVolume, NoneWhenBothBootSectorsAreGone)
{
    test::TemporaryFolder folder;
    const fs::path volume = DamagedCopy(folder, test::Fixture("basic").ImagePath(), {{0, 512}, {-512, 512}});
    const std::string said = "Volume search: no NTFS volume was found in the 33554432 bytes of " + volume.string() +
                             " (no boot sector, nor its backup at a volume's end)\n";
    const auto listed = RunCommand(Cli, {"volumes", volume.string()});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.err, said);
    EXPECT_EQ(listed.out, "Partition\tStart\tSize\tType\tFileSystem\tLabel\tName\n0\t0\t33554432\t\tnone\t\t\n");
    const auto scanned = RunCommand(Cli, {"scan", volume.string()});
    EXPECT_EQ(scanned.exitCode, 2);
    EXPECT_EQ(scanned.err, "No NTFS volume found!\nNot NTFS: no file system was recognised on it\nTry: velmora-cli scan " +
                               volume.string() + " --deep\n");
}

// A GPT disk made by sgdisk, its protective MBR and primary GPT (sectors 0 to 33) zeroed:
// the backup GPT at its end still gives the partition, which scans as its raw volume.
TEST(FoundVolume, NotNeededWhenTheBackupGPTServes)
{
    if (!test::HaveSourceFixture("sgdisk-disk.img")) GTEST_SKIP() << "sgdisk-disk.img was not made (no sgdisk)";
    test::TemporaryFolder folder;
    const fs::path disk = DamagedCopy(folder, test::SourceFixture("sgdisk-disk.img"), {{0, 34 * 512}});
    const auto listed = RunCommand(Cli, {"volumes", disk.string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, "Partition\tStart\tSize\tType\tFileSystem\tLabel\tName\n"
                          "1\t1048576\t33554432\tMicrosoft basic data\tNTFS\tBasic\tBasic data\n");
    EXPECT_EQ(listed.out, RunCommand(Cli, {"volumes", test::SourceFixture("sgdisk-disk.img")}).out);
    const auto scanned = RunCommand(Cli, {"scan", disk.string()});
    EXPECT_EQ(scanned.exitCode, 0) << scanned.err;
    EXPECT_EQ(scanned.out, RunCommand(Cli, {"scan", test::Fixture("basic").ImagePath()}).out);
}

} // namespace
} // namespace velmora
