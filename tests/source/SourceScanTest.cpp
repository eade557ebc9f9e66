#include "FixtureManifest.h"
#include "RunCommand.h"
#include "Sha256.h"
#include "SourceFixtures.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::RunCommand;

const std::string Cli = test::BinDir() + "/velmora-cli";

// Every file below `folder` by its relative path, with its SHA-256.
std::map<std::string, std::string> Tree(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = test::Sha256OfFile(entry.path().string());
    return files;
}

using test::TemporaryFolder;

struct SourceCase {
    const char* source;    // in the source fixtures
    const char* partition; // empty: no --partition
    const char* volume;    // the raw fixture volume it holds
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.source << " #" << c.partition; }

class EverySource : public ::testing::TestWithParam<SourceCase> {};

// A volume read through a partition table, a split image or a container library lists
// the same deleted files and restores the same bytes as the raw volume.
TEST_P(EverySource, ScansAndRestoresAsTheRawVolume)
{
    const SourceCase& c = GetParam();
    if (!test::HaveSourceFixture(c.source)) GTEST_SKIP() << c.source << " was not made (its tool is missing)";
    const std::string raw = test::Fixture(c.volume).ImagePath();
    std::vector<std::string> partition;
    if (*c.partition) partition = {"--partition", c.partition};

    const auto expected = RunCommand(Cli, {"scan", raw});
    std::vector<std::string> scanArgs{"scan", test::SourceFixture(c.source)};
    scanArgs.insert(scanArgs.end(), partition.begin(), partition.end());
    const auto scanned = RunCommand(Cli, scanArgs);
    ASSERT_EQ(scanned.exitCode, 0) << scanned.err;
    EXPECT_EQ(scanned.out, expected.out);

    TemporaryFolder fromRaw, fromSource;
    const auto restoredRaw = RunCommand(Cli, {"restore", raw, "--out", fromRaw.path.string()});
    std::vector<std::string> restoreArgs{"restore", test::SourceFixture(c.source), "--out", fromSource.path.string()};
    restoreArgs.insert(restoreArgs.end(), partition.begin(), partition.end());
    const auto restored = RunCommand(Cli, restoreArgs);
    EXPECT_EQ(restored.exitCode, restoredRaw.exitCode) << restored.err;
    const auto want = Tree(fromRaw.path);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(Tree(fromSource.path), want);
}

INSTANTIATE_TEST_SUITE_P(Sources, EverySource,
                         ::testing::Values(SourceCase{"gpt-disk.img", "2", "basic"},
                                           SourceCase{"gpt-disk.img", "3", "demo"},
                                           SourceCase{"mbr-disk.img", "1", "sector4k"},
                                           SourceCase{"mbr-disk.img", "5", "cluster512"},
                                           SourceCase{"mbr-disk.img", "6", "cluster64k"},
                                           SourceCase{"mbr-disk.001", "5", "cluster512"},
                                           SourceCase{"mbr-disk.001", "6", "cluster64k"},
                                           SourceCase{"gpt-disk.E01", "2", "basic"},
                                           SourceCase{"gpt-disk.vhd", "2", "basic"},
                                           SourceCase{"gpt-disk.vhdx", "3", "demo"},
                                           SourceCase{"gpt-disk.vmdk", "2", "basic"},
                                           SourceCase{"gpt-disk.qcow2", "2", "basic"},
                                           SourceCase{"basic.qcow2", "", "basic"}));

TEST(SourceVolumes, ListsEveryPartitionWithItsFileSystemAndLabel)
{
    if (!test::HaveSourceFixture("gpt-disk.img")) GTEST_SKIP() << "no partitioned disk fixture";
    const auto listed = RunCommand(Cli, {"volumes", test::SourceFixture("gpt-disk.img")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "Partition\tStart\tSize\tType\tFileSystem\tLabel\tName\n"
              "1\t1048576\t1048576\tLinux filesystem\tnone\t\tlinux\n"
              "2\t2097152\t33554432\tMicrosoft basic data\tNTFS\tBasic\tBasic data\n"
              "3\t35651584\t33554432\tMicrosoft basic data\tNTFS\tDemo\t\n");

    const auto json = RunCommand(Cli, {"volumes", test::SourceFixture("gpt-disk.img"), "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"partitionTable\":\"GPT\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("{\"partition\":2,\"start\":2097152,\"size\":33554432,\"type\":\"Microsoft basic data\","
                            "\"name\":\"Basic data\",\"fileSystem\":\"NTFS\",\"label\":\"Basic\",\"secondSignature\":\"\"}"),
              std::string::npos)
        << json.out;
}

// An NTFS volume's label comes from its own $Volume record, wherever its MFT lies: the
// 2 MiB-cluster volume keeps it at 4 MiB, past the head libblkid is shown. A signature of
// another file system on an NTFS volume is said, and its label is not shown as NTFS's.
TEST(SourceVolumes, LabelsComeFromTheVolumesOwnRecord)
{
    TemporaryFolder folder;
    const fs::path stale = folder.path / "stale-ext2.img";
    fs::copy_file(test::Fixture("basic").ImagePath(), stale);
    {
        // An ext2 superblock's magic and label, as a volume keeps them from before it was NTFS.
        std::fstream file(stale, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(1024 + 0x38);
        file.write("\x53\xEF", 2);
        file.seekp(1024 + 0x78);
        file.write("OldExt", 6);
    }
    const auto listed = RunCommand(Cli, {"volumes", stale.string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, "Partition\tStart\tSize\tType\tFileSystem\tLabel\tName\n"
                          "0\t0\t33554432\t\tNTFS\tBasic (another file system's signature too: ext2)\t\n");
    const auto json = RunCommand(Cli, {"volumes", stale.string(), "--json"});
    EXPECT_NE(json.out.find("\"fileSystem\":\"NTFS\",\"label\":\"Basic\",\"secondSignature\":\"ext2\""),
              std::string::npos)
        << json.out;

    if (!test::HaveSourceFixture("cluster2m.img")) GTEST_SKIP() << "cluster2m.img was not made";
    const auto far = RunCommand(Cli, {"volumes", test::SourceFixture("cluster2m.img")});
    ASSERT_EQ(far.exitCode, 0) << far.err;
    EXPECT_EQ(far.out, "Partition\tStart\tSize\tType\tFileSystem\tLabel\tName\n0\t0\t67108864\t\tNTFS\tCluster2M\t\n");
}

// A GPT disk whose protective MBR and primary GPT (sectors 0 to 33) are gone is read from
// the backup GPT in its last sector, as The Sleuth Kit's mmls reads it, and its volumes scan.
TEST(SourceVolumes, ADiskWithoutSectorZeroIsListedFromItsBackupGPT)
{
    if (!test::HaveSourceFixture("gpt-disk.img")) GTEST_SKIP() << "no partitioned disk fixture";
    TemporaryFolder folder;
    const fs::path wiped = folder.path / "wiped.img";
    fs::copy_file(test::SourceFixture("gpt-disk.img"), wiped);
    {
        std::fstream file(wiped, std::ios::in | std::ios::out | std::ios::binary);
        const std::string zeros(34 * 512, '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    const auto listed = RunCommand(Cli, {"volumes", wiped.string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, RunCommand(Cli, {"volumes", test::SourceFixture("gpt-disk.img")}).out);
    EXPECT_EQ(listed.err, "Partition table: sector 0 holds no protective MBR; the GPT is read without it\n"
                          "Partition table: the GPT header is damaged; its backup copy at the disk's end is used\n");
    const auto scanned = RunCommand(Cli, {"scan", wiped.string(), "--partition", "3"});
    EXPECT_EQ(scanned.exitCode, 0) << scanned.err;
    EXPECT_EQ(scanned.out, RunCommand(Cli, {"scan", test::Fixture("demo").ImagePath()}).out);

    if (!fs::exists("/usr/bin/mmls")) return;
    const auto mmls = RunCommand("/usr/bin/mmls", {"-t", "gpt", wiped.string()});
    ASSERT_EQ(mmls.exitCode, 0) << mmls.err;
    for (const char* start : {"0000002048", "0000004096", "0000069632"})
        EXPECT_NE(mmls.out.find(start), std::string::npos) << mmls.out;
}

struct GeometryCase {
    const char* source;
    const char* sectorsPerCluster;
    const char* totalSectors;
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.source; }

class LargeGeometry : public ::testing::TestWithParam<GeometryCase> {};

// Volumes of 2 TiB and more (over 2^32 sectors) and clusters of 128 KiB to 2 MiB (the
// boot sector's byte above 0x80 is a negative power of two) are read and scanned.
TEST_P(LargeGeometry, IsReadAndScanned)
{
    const GeometryCase& c = GetParam();
    if (!test::HaveSourceFixture(c.source)) GTEST_SKIP() << c.source << " was not made";
    const auto info = RunCommand(Cli, {"info", test::SourceFixture(c.source)});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find(std::string("SectorsPerCluster: ") + c.sectorsPerCluster + "\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(std::string("TotalSectors: ") + c.totalSectors + "\n"), std::string::npos) << info.out;
    const auto scan = RunCommand(Cli, {"scan", test::SourceFixture(c.source)});
    EXPECT_EQ(scan.exitCode, 0) << scan.err;
    EXPECT_EQ(scan.err, "");
}

INSTANTIATE_TEST_SUITE_P(Volumes, LargeGeometry,
                         ::testing::Values(GeometryCase{"huge.img", "128", "6442450943"},
                                           GeometryCase{"cluster2m.img", "4096", "131071"}));

struct DamageCase {
    const char* name;
    std::uint64_t offset; // in the basic volume
    std::size_t length;   // bytes zeroed there; 0 cuts the image at `offset`
    const char* note;
    std::string bytes = {}; // written at `offset` instead of zeros
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStructures : public ::testing::TestWithParam<DamageCase> {};

// A damaged boot sector is read from its backup in the last sector, a damaged record 0
// from $MFTMirr, and an image cut short still lists what it holds; each says so on stderr.
TEST_P(DamagedStructures, AreReadFromTheirCopiesAndSaySo)
{
    const DamageCase& c = GetParam();
    const std::string raw = test::Fixture("basic").ImagePath();
    TemporaryFolder folder;
    const fs::path copy = folder.path / "basic.img";
    fs::copy_file(raw, copy);
    if (c.length == 0) {
        fs::resize_file(copy, c.offset);
    } else {
        std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(c.offset));
        const std::string bytes = c.bytes.empty() ? std::string(c.length, '\0') : c.bytes;
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const auto scan = RunCommand(Cli, {"scan", copy.string()});
    EXPECT_EQ(scan.exitCode, 0) << scan.err;
    EXPECT_EQ(scan.err, std::string(c.note) + "\n");
    if (c.length > 0) {
        EXPECT_EQ(scan.out, RunCommand(Cli, {"scan", raw}).out);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Basic, DamagedStructures,
    ::testing::Values(
        DamageCase{"BootSector", 0, 512,
                   "The boot sector cannot be used (it lacks the NTFS signature): its backup in the volume's last sector "
                   "was used."},
        DamageCase{"BytesPerSector3000", 0x0B, 2,
                   "The boot sector cannot be used (its sector size is not a power of two from 512 to 4096 bytes): its "
                   "backup in the volume's last sector was used.",
                   "\xB8\x0B"},
        DamageCase{"SectorsPerCluster3", 0x0D, 1,
                   "The boot sector cannot be used (its sectors per cluster are not a power of two): its backup in the "
                   "volume's last sector was used.",
                   "\x03"},
        DamageCase{"NoTotalSectors", 0x28, 8,
                   "The boot sector cannot be used (it gives the volume no sectors): its backup in the volume's last "
                   "sector was used."},
        DamageCase{"Record0", 4 * 4096, 1024, "Record 0 of the Master File Table is damaged: its copy in $MFTMirr was used."},
        DamageCase{"CutShort", 4 << 20, 0,
                   "The image is shorter than its volume: files whose data lies past its end are unreadable and come "
                   "back only in part."}));

// A whole-disk image cut inside its last partition: the partition table still gives the
// partition's full size, so what the image lacks is told from where the image ends. The
// files whose clusters lie past it are unreadable, and exactly those come back in part.
TEST(CutDiskImage, FilesPastItsEndAreUnreadableAndComeBackInPart)
{
    if (!test::HaveSourceFixture("gpt-disk.img")) GTEST_SKIP() << "no partitioned disk fixture";
    constexpr std::uint64_t DemoStart = 35651584; // partition 3, as `volumes` lists it
    TemporaryFolder folder;
    const fs::path image = folder.path / "cut.img";
    fs::copy_file(test::SourceFixture("gpt-disk.img"), image);
    fs::resize_file(image, DemoStart + (12u << 20));

    const auto scan = RunCommand(Cli, {"scan", image.string(), "--partition", "3"});
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    EXPECT_NE(scan.err.find("The image is shorter than its volume"), std::string::npos) << scan.err;
    std::size_t unreadable = 0;
    for (auto at = scan.out.find("\tunreadable: "); at != std::string::npos; at = scan.out.find("\tunreadable: ", at + 1))
        ++unreadable;
    EXPECT_GT(unreadable, 0u) << scan.out;

    const fs::path out = folder.path / "out";
    fs::create_directory(out);
    const auto restore = RunCommand(Cli, {"restore", image.string(), "--partition", "3", "--out", out.string()});
    EXPECT_EQ(restore.exitCode, 3);
    EXPECT_NE(restore.out.find(" " + std::to_string(unreadable) + " partly, 0 not restored"), std::string::npos)
        << restore.out;
}

struct MessageCase {
    const char* name;
    std::vector<std::string> args; // after the command word; "@x" is source fixture x
    int exitCode;
    const char* firstLine; // what the first line starts with
    const char* reason;    // a part of what follows
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class SourceMessages : public ::testing::TestWithParam<MessageCase> {};

// A source that cannot be scanned keeps the warning's first line and says why below it.
TEST_P(SourceMessages, SayWhy)
{
    const MessageCase& c = GetParam();
    std::vector<std::string> args = {"scan"};
    for (const std::string& arg : c.args) {
        if (arg[0] != '@') {
            args.push_back(arg);
            continue;
        }
        if (!test::HaveSourceFixture(arg.substr(1))) GTEST_SKIP() << arg << " was not made";
        args.push_back(test::SourceFixture(arg.substr(1)));
    }
    const auto result = RunCommand(Cli, args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.err.rfind(c.firstLine, 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceMessages,
    ::testing::Values(
        MessageCase{"NoSuchFile", {"/nonexistent/disk.img"}, 2, "Drive not found!", "No such file or device"},
        MessageCase{"SeveralNTFSVolumes", {"@gpt-disk.img"}, 64, "", "holds several NTFS volumes: pick one with --partition N\nPartition"},
        MessageCase{"NoSuchPartition", {"@gpt-disk.img", "--partition", "4"}, 64, "", "has no partition 4"},
        MessageCase{"PartitionWithoutFileSystem", {"@gpt-disk.img", "--partition", "1"}, 2, "No NTFS volume found!\n",
                    "Not NTFS: no file system was recognised"}));

} // namespace
} // namespace velmora
