/*
 * Checks ReadPartitionTable against sfdisk on intact fixture disks, then against copies damaged in
 * memory. The damage tests load an image, overwrite chosen table fields with PutU32 or a fill, and
 * read the table again through ReadTable. AsSfdisk turns a table into the same number, start, size
 * and type rows that SfdiskPartitions parses from the tool, so two results compare with one
 * equality. Tests that need a disk image skip themselves when it was not made.
 */
#include "FakeDevices.h"
#include "RunCommand.h"
#include "SourceFixtures.h"
#include "WholeFile.h"
#include "source/PartitionTable.h"
#include "volume/MemoryVolumeDevice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <cstring>

namespace velmora {
namespace {

PartitionTable ReadTable(const std::vector<std::byte>& bytes)
{
    const MemoryVolumeDevice disk(bytes);
    return ReadPartitionTable(disk, bytes.size());
}

// One partition as sfdisk --json prints it: "nodeN", start and size in sectors, type.
struct SfdiskPartition {
    int number;
    std::uint64_t start;
    std::uint64_t size;
    std::string type;
    bool operator==(const SfdiskPartition&) const = default;
};

// Runs sfdisk on the image and picks the partitions out of its JSON with a regular expression, in
// the order printed.
std::vector<SfdiskPartition> SfdiskPartitions(const std::string& image)
{
    const auto result = test::RunCommand("/usr/sbin/sfdisk", {"--json", image});
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The lazy prefix leaves all the trailing digits of the node name to the number: a name ending
    // in "img12" gives 12, where a greedy one would give 2.
    const std::regex entry(R"re("node": "[^"]*?(\d+)",\s*"start": (\d+),\s*"size": (\d+),\s*"type": "([^"]+)")re");
    std::vector<SfdiskPartition> partitions;
    for (std::sregex_iterator it(result.out.begin(), result.out.end(), entry), end; it != end; ++it)
        partitions.push_back({std::stoi((*it)[1]), std::stoull((*it)[2]), std::stoull((*it)[3]), (*it)[4]});
    return partitions;
}

std::vector<SfdiskPartition> AsSfdisk(const PartitionTable& table)
{
    std::vector<SfdiskPartition> partitions;
    for (const Partition& p : table.Partitions) {
        // sfdisk prints an MBR type as bare lowercase hex, so 0x07 has to become "7" with no
        // prefix or padding to compare equal.
        char mbrType[8];
        std::snprintf(mbrType, sizeof mbrType, "%x", p.MBRType);
        // Starts and sizes are held in bytes and sfdisk counts sectors, so both are divided by the
        // table's own sector size.
        partitions.push_back({p.Number, p.StartByte / table.SectorBytes, p.SizeBytes / table.SectorBytes,
                              table.Scheme == PartitionScheme::GPT ? p.TypeGUID : std::string(mbrType)});
    }
    return partitions;
}

class FixtureDisks : public ::testing::TestWithParam<const char*> {};

TEST_P(FixtureDisks, ReadsTheTableAsSfdiskDoes)
{
    const std::string name = GetParam();
    if (!test::HaveSourceFixture(name)) GTEST_SKIP() << name << " was not made";
    const auto table = ReadTable(test::ReadWholeFileBytes(test::SourceFixture(name)));
    EXPECT_TRUE(table.Problems.empty());
    EXPECT_EQ(AsSfdisk(table), SfdiskPartitions(test::SourceFixture(name)));
}

INSTANTIATE_TEST_SUITE_P(Disks, FixtureDisks, ::testing::Values("gpt-disk.img", "mbr-disk.img"));

// Byte offsets in the fixture disks' tables.
constexpr std::size_t FirstMBREntry = 446;
// Where an MBR entry keeps its 32-bit start sector. Entries are 16 bytes long, so FirstMBREntry +
// 16 + EntryStart is the start of the second one.
constexpr std::size_t EntryStart = 8;
// The GPT header fills sector 1 and keeps its own CRC 16 bytes in.
constexpr std::size_t GPTHeaderCRC = 512 + 16;

void PutU32(std::vector<std::byte>& bytes, std::size_t at, std::uint32_t value)
{
    // MBR and GPT fields are little-endian, so the lowest byte goes first whatever the host's byte
    // order; GetU32 is the inverse.
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::byte>(value >> (8 * i));
}

std::uint32_t GetU32(const std::vector<std::byte>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | std::to_integer<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

TEST(DamagedTables, AnEBRChainThatLoopsEndsWithAProblem)
{
    if (!test::HaveSourceFixture("mbr-disk.img")) GTEST_SKIP();
    auto disk = test::ReadWholeFileBytes(test::SourceFixture("mbr-disk.img"));
    // The second EBR's link points back at the first one: offset 0 inside the extended partition.
    const std::uint64_t extendedStart = GetU32(disk, FirstMBREntry + 16 + EntryStart);
    const std::uint64_t firstEBR = extendedStart * 512;
    // The second entry of an EBR links to the next one, with a start counted from the extended
    // partition and not from the disk, hence the addition.
    const std::uint64_t secondEBR = (extendedStart + GetU32(disk, firstEBR + FirstMBREntry + 16 + EntryStart)) * 512;
    PutU32(disk, secondEBR + FirstMBREntry + 16 + EntryStart, 0);
    // Offset 4 of an entry is its type. The four-byte write also clears the three bytes after it,
    // which hold the entry's CHS end address.
    PutU32(disk, secondEBR + FirstMBREntry + 16 + 4, 0x05); // an extended link, not the end of the chain
    const auto table = ReadTable(disk);
    ASSERT_EQ(table.Problems.size(), 1u);
    EXPECT_EQ(table.Problems[0], (TableProblem{.Fault = TableFault::ChainLoops, .Partition = 6}));
    EXPECT_EQ(table.Partitions.size(), 4u) << "1, the extended 2, and 5 and 6 once each";
}

TEST(DamagedTables, PartitionsPastTheDisksEndAreLeftOut)
{
    if (!test::HaveSourceFixture("mbr-disk.img")) GTEST_SKIP();
    auto disk = test::ReadWholeFileBytes(test::SourceFixture("mbr-disk.img"));
    PutU32(disk, FirstMBREntry + EntryStart, 0x7FFFFFFF); // partition 1 starts near 1 TiB
    const auto table = ReadTable(disk);
    ASSERT_EQ(table.Problems.size(), 1u);
    // 0x7FFFFFFF sectors of 512 bytes are 2147483647 * 512 = 1099511627264, the start the problem
    // reports beside the disk's real size.
    EXPECT_EQ(table.Problems[0], (TableProblem{TableFault::PartitionPastDiskEnd, 1, 1099511627264, disk.size()}));
    ASSERT_FALSE(table.Partitions.empty());
    // The partitions that remain keep their numbers from the table; they are not counted anew from
    // 1.
    EXPECT_EQ(table.Partitions[0].Number, 2);
}

TEST(DamagedTables, AGPTWithABadHeaderCRCIsReadFromItsBackup)
{
    if (!test::HaveSourceFixture("gpt-disk.img")) GTEST_SKIP();
    const auto intact = test::ReadWholeFileBytes(test::SourceFixture("gpt-disk.img"));
    auto disk = intact;
    // Flipping one bit of the stored CRC is enough to make the header fail its check, while its
    // other fields and the entries stay as they were.
    PutU32(disk, GPTHeaderCRC, GetU32(disk, GPTHeaderCRC) ^ 1);
    const auto table = ReadTable(disk);
    EXPECT_EQ(table.Scheme, PartitionScheme::GPT);
    ASSERT_EQ(table.Problems.size(), 1u);
    EXPECT_EQ(table.Problems[0].Fault, TableFault::GPTHeaderFromBackup);
    EXPECT_EQ(AsSfdisk(table), AsSfdisk(ReadTable(intact)));

    // With the backup header damaged as well, nothing is listed, and the table says why.
    const std::size_t backupHeader = disk.size() - 512;
    PutU32(disk, backupHeader + 16, GetU32(disk, backupHeader + 16) ^ 1);
    const auto neither = ReadTable(disk);
    // The protective MBR is still in place, so the disk counts as GPT even though neither header
    // can be used. Without that MBR the same damage gives None, as the next test shows.
    EXPECT_EQ(neither.Scheme, PartitionScheme::GPT);
    EXPECT_TRUE(neither.Partitions.empty());
    ASSERT_EQ(neither.Problems.size(), 1u);
    EXPECT_EQ(neither.Problems[0].Fault, TableFault::GPTHeadersDamaged);
}

// With the protective MBR and the primary GPT (sectors 0 to 33) wiped, the backup header
// in the disk's last sector, checked by its CRC, still lists every partition; so it does
// when the device cannot read sector 0 at all.
TEST(DamagedTables, AGPTDiskWithoutSectorZeroIsReadFromItsBackupTable)
{
    if (!test::HaveSourceFixture("gpt-disk.img")) GTEST_SKIP();
    const auto intact = test::ReadWholeFileBytes(test::SourceFixture("gpt-disk.img"));
    auto disk = intact;
    // Sector 0 is the protective MBR, sector 1 the primary header and sectors 2 to 33 its entries,
    // which makes 34 sectors.
    std::fill_n(disk.begin(), 34 * 512, std::byte{0});
    const auto table = ReadTable(disk);
    EXPECT_EQ(table.Scheme, PartitionScheme::GPT);
    EXPECT_EQ(AsSfdisk(table), AsSfdisk(ReadTable(intact)));
    ASSERT_EQ(table.Problems.size(), 2u);
    EXPECT_EQ(table.Problems[0].Fault, TableFault::NoProtectiveMBR);
    EXPECT_EQ(table.Problems[1].Fault, TableFault::GPTHeaderFromBackup);

    test::RecordingDevice unreadable(intact);
    // Only reads that start at byte 0 are refused, so the primary header in sector 1 can still be
    // read. The check compares the partitions alone, not the problems or which header served.
    unreadable.refuse = [](std::uint64_t offset, std::size_t) { return offset == 0; };
    const auto withoutSectorZero = ReadPartitionTable(unreadable, intact.size());
    EXPECT_EQ(AsSfdisk(withoutSectorZero), AsSfdisk(ReadTable(intact)));

    // The backup header damaged too: nothing proves a table, so there is none.
    const std::size_t backupHeader = disk.size() - 512;
    PutU32(disk, backupHeader + 16, GetU32(disk, backupHeader + 16) ^ 1);
    EXPECT_EQ(ReadTable(disk).Scheme, PartitionScheme::None);
}

TEST(DamagedTables, ABootSectorOrNothingIsNoTable)
{
    std::vector<std::byte> sector(4096);
    EXPECT_EQ(ReadTable(sector).Scheme, PartitionScheme::None) << "all zeros";
    sector[510] = std::byte{0x55};
    sector[511] = std::byte{0xAA};
    EXPECT_EQ(ReadTable(sector).Scheme, PartitionScheme::None) << "a signature but no entries";
    // The smallest entry that counts here: type 0x07, starting at sector 1 and one sector long,
    // which fits in the 8 sectors of this disk.
    sector[FirstMBREntry + 4] = std::byte{0x07};
    sector[FirstMBREntry + 8] = std::byte{1};
    sector[FirstMBREntry + 12] = std::byte{1};
    EXPECT_EQ(ReadTable(sector).Scheme, PartitionScheme::MBR);
    // The entry and the signature stay; the NTFS name at byte 3 alone turns the answer from MBR to
    // None. A boot sector has code where an MBR has its entries, and it ends in the same
    // signature.
    std::memcpy(sector.data() + 3, "NTFS    ", 8);
    EXPECT_EQ(ReadTable(sector).Scheme, PartitionScheme::None) << "an NTFS boot sector";
    EXPECT_EQ(ReadTable({}).Scheme, PartitionScheme::None) << "an empty disk";
}

} // namespace
} // namespace velmora
