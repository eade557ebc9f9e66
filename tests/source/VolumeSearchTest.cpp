/*
 * Builds small disks in memory, lays NTFS boot sectors, their backups and the first bytes of an
 * MFT record into them, and checks what a search for lost volumes reports. The first tests call
 * SearchVolumes directly, on sound, failing, shortened, crowded and sparse devices, and look at
 * the finds, the way the search ended and the byte where it stopped. The SourceSearch tests go one
 * level up: DescribeSource reads the partition table, UnlistedStretches gives what it leaves
 * uncovered, and SearchUnlistedVolumes adds the finds to the source's volumes. Expected positions
 * follow from the layout PlacedVolume describes, so a change to its defaults moves them in many
 * tests.
 */
#include "BootSectorBytes.h"
#include "FakeDevices.h"
#include "source/Source.h"
#include "source/VolumeChoice.h"
#include "source/VolumeSearch.h"
#include "volume/MemoryVolumeDevice.h"
#include "volume/RecordLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace velmora {
namespace {

constexpr std::uint64_t Sector = 512;
constexpr std::uint64_t MiB = 1u << 20;

// A small NTFS volume laid into a test disk: its boot sector, the backup in its last
// sector and the first bytes of its MFT record 0, each left out where a case says.
struct PlacedVolume {
    std::uint64_t start = 0;
    std::uint64_t totalSectors = 2047; // the backup lies in sector 2047: a 1 MiB volume
    std::uint64_t serial = 0x1234;
    bool primary = true;
    bool backup = true;
    bool mft = true;
    std::uint64_t backupSerial = 0; // 0: the backup's is the primary's
    std::uint64_t bytesPerSector = Sector;
};

// The serial is a parameter of its own so that a primary and its backup can be made to disagree.
// The result is 512 bytes even for a volume of 4 KiB sectors, as the fields lie in the first 512.
std::vector<std::byte> BootSector(const PlacedVolume& v, std::uint64_t serial)
{
    std::vector<std::byte> sector(512);
    test::BootSectorFields fields;
    fields.bytesPerSector = v.bytesPerSector;
    // Clusters are 4096 bytes with either sector size, 8 * 512 or 1 * 4096. Place works out the
    // same cluster size to find the MFT, so the two must change together.
    fields.sectorsPerCluster = v.bytesPerSector == Sector ? 8 : 1;
    fields.totalSectors = v.totalSectors;
    fields.mftCluster = 4;
    fields.mirrorCluster = 2;
    test::PutBootSector(sector, fields);
    // The volume serial number is the 8 bytes at 0x48. It is written after PutBootSector so that
    // it is what the sector ends up with.
    test::PutLE(sector, 0x48, serial, 8);
    return sector;
}

// The bytes must fit: the copy does not grow the disk, so `at` plus their size may not pass its
// end.
void Place(std::vector<std::byte>& disk, std::uint64_t at, const std::vector<std::byte>& bytes)
{
    std::copy(bytes.begin(), bytes.end(), disk.begin() + static_cast<std::ptrdiff_t>(at));
}

void Place(std::vector<std::byte>& disk, const PlacedVolume& v)
{
    if (v.primary) Place(disk, v.start, BootSector(v, v.serial));
    // The total does not count the backup's own sector, so the backup lies right after that many
    // sectors. A volume at sector 3 with a total of 2047 has it in sector 3 + 2047 = 2050.
    if (v.backup) Place(disk, v.start + v.totalSectors * v.bytesPerSector, BootSector(v, v.backupSerial ? v.backupSerial : v.serial));
    const std::uint64_t cluster = v.bytesPerSector == Sector ? 8 * Sector : v.bytesPerSector;
    // MFT cluster 4 lies 4 * 4096 = 16 KiB after the volume's start. The four letters that open a
    // file record are all that is laid there.
    if (v.mft) Place(disk, v.start + 4 * cluster, {std::byte{'F'}, std::byte{'I'}, std::byte{'L'}, std::byte{'E'}});
}

// Volumes are laid in list order and a later one overwrites an earlier one where they meet, so an
// inner volume has to come after the one around it.
std::vector<std::byte> Disk(std::uint64_t bytes, const std::vector<PlacedVolume>& volumes)
{
    std::vector<std::byte> disk(bytes);
    for (const PlacedVolume& v : volumes) Place(disk, v);
    return disk;
}

VolumeSearchResult SearchAll(const VolumeDevice& device, std::uint64_t bytes, const VolumeSearchControl& control = {})
{
    // The span points at this local, which lives until SearchVolumes has returned.
    const ByteStretch all{0, bytes};
    return SearchVolumes(device, bytes, std::span(&all, 1), control);
}

// The size includes the backup's sector, so it is one sector more than the boot sector's total.
struct Expected {
    std::uint64_t start;
    std::uint64_t size;
    VolumeFind how;
    std::uint64_t serial;
};

struct SearchCase {
    const char* name;
    std::uint64_t diskBytes;
    std::vector<PlacedVolume> volumes;
    std::vector<Expected> found;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class FindsVolumes : public ::testing::TestWithParam<SearchCase> {};

// Finds are compared by index, so their order counts as well: by start, and for two finds at the
// same start the primary's before the backup's. The count is asserted first because the loop
// indexes the result by the expected list.
TEST_P(FindsVolumes, WhereTheirBootSectorsSay)
{
    const SearchCase& c = GetParam();
    const MemoryVolumeDevice device(Disk(c.diskBytes, c.volumes));
    const VolumeSearchResult result = SearchAll(device, c.diskBytes);
    EXPECT_EQ(result.End, VolumeSearchEnd::Searched);
    EXPECT_EQ(result.BytesSearched, c.diskBytes);
    ASSERT_EQ(result.Volumes.size(), c.found.size());
    for (std::size_t i = 0; i < c.found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.Volumes[i].StartByte, c.found[i].start);
        EXPECT_EQ(result.Volumes[i].SizeBytes, c.found[i].size);
        EXPECT_EQ(result.Volumes[i].HowFound, c.found[i].how);
        EXPECT_EQ(result.Volumes[i].SerialNumber, c.found[i].serial);
    }
}

using enum VolumeFind;
const std::uint64_t OneMiBVolume = 2048 * Sector;

// The two BackupOnly cases leave a lone copy in sector 9 + 2047 = 2056, from which the volume must
// be placed at 2056 - 2047 = 9. In the first, the record's letters stand where that volume's MFT
// should be. In the second they are missing, but the disk has 2057 sectors, so the copy lies in
// its very last one.
INSTANTIATE_TEST_SUITE_P(
    Disks, FindsVolumes,
    ::testing::Values(
        SearchCase{"PrimaryAndBackupAtAnOddSector", 4 * MiB, {{.start = 3 * Sector}},
                   {{3 * Sector, OneMiBVolume, BootSectorAndBackup, 0x1234}}},
        SearchCase{"TwoVolumesAtOddSectors",
                   6 * MiB,
                   {{.start = 7 * Sector, .serial = 1}, {.start = 5001 * Sector, .serial = 2}},
                   {{7 * Sector, OneMiBVolume, BootSectorAndBackup, 1}, {5001 * Sector, OneMiBVolume, BootSectorAndBackup, 2}}},
        SearchCase{"BackupOnlyPlacesTheVolumeBeforeIt", 4 * MiB, {{.start = 9 * Sector, .primary = false}},
                   {{9 * Sector, OneMiBVolume, BackupOnly, 0x1234}}},
        SearchCase{"BackupOnlyWithoutMFTAtTheDevicesEnd",
                   MiB + 9 * Sector,
                   {{.start = 9 * Sector, .primary = false, .mft = false}},
                   {{9 * Sector, OneMiBVolume, BackupOnly, 0x1234}}},
        SearchCase{"PrimaryWhoseBackupIsGone", 4 * MiB, {{.start = MiB, .backup = false}},
                   {{MiB, OneMiBVolume, BootSectorOnly, 0x1234}}},
        // Two copies that disagree are two finds, neither taken for the other's backup.
        SearchCase{"PrimaryWhoseBackupDisagrees",
                   4 * MiB,
                   {{.start = 2 * Sector, .backupSerial = 0x9999}},
                   {{2 * Sector, OneMiBVolume, BootSectorOnly, 0x1234}, {2 * Sector, OneMiBVolume, BackupOnly, 0x9999}}},
        SearchCase{"FourKiBSectors",
                   8 * MiB,
                   {{.start = 2 * MiB, .totalSectors = 511, .bytesPerSector = 4096}},
                   {{2 * MiB, 512 * 4096, BootSectorAndBackup, 0x1234}}},
        SearchCase{"AnOldVolumeInsideANewerOne",
                   8 * MiB,
                   {{.start = 0, .totalSectors = 8 * 2048 - 1, .serial = 1}, {.start = 3 * MiB + 5 * Sector, .serial = 2}},
                   {{0, 8 * MiB, BootSectorAndBackup, 1}, {3 * MiB + 5 * Sector, OneMiBVolume, BootSectorAndBackup, 2}}},
        SearchCase{"BothBootSectorsGone", 4 * MiB, {{.start = MiB, .primary = false, .backup = false}}, {}}));

TEST(VolumeSearch, TakesOnlyBootSectorsTheirDecodeAccepts)
{
    std::vector<std::byte> disk = Disk(2 * MiB, {});
    // Both sectors start out as valid boot sectors and have one thing spoiled, so a find would
    // show that this one thing was not checked.
    auto damaged = BootSector(PlacedVolume{}, 1);
    test::PutLE(damaged, 0x0B, 300, 2); // no power of two
    Place(disk, 5 * Sector, damaged);
    auto noName = BootSector(PlacedVolume{}, 1);
    // Byte 3 is the first letter of the OEM name that marks a boot sector as NTFS.
    noName[3] = std::byte{'X'};
    Place(disk, 9 * Sector, noName);
    const MemoryVolumeDevice device(disk);
    EXPECT_TRUE(SearchAll(device, disk.size()).Volumes.empty());
}

// A partner outside the searched stretches (here: inside a partition) is read where it
// should lie; a volume wholly outside them is not found.
TEST(VolumeSearch, ReadsAPartnerOutsideTheStretchesAndSearchesNothingElse)
{
    const MemoryVolumeDevice device(Disk(8 * MiB, {{.start = MiB}, {.start = 5 * MiB, .serial = 7}}));
    // The stretch ends right after the first volume's boot sector. Its backup, in the last sector
    // before 2 MiB, lies outside, and so does the whole second volume.
    const ByteStretch stretch{0, MiB + Sector};
    const VolumeSearchResult result = SearchVolumes(device, 8 * MiB, std::span(&stretch, 1));
    EXPECT_EQ(result.BytesToSearch, MiB + Sector);
    ASSERT_EQ(result.Volumes.size(), 1u);
    EXPECT_EQ(result.Volumes[0].StartByte, MiB);
    EXPECT_EQ(result.Volumes[0].HowFound, BootSectorAndBackup);
}

// A read that fails ends the search where it failed; what was found before it is kept
// and the end says so, never a list that only looks complete.
TEST(VolumeSearch, AFailedReadEndsTheSearchAndKeepsWhatWasFoundBeforeIt)
{
    auto sound = std::make_shared<MemoryVolumeDevice>(
        Disk(16 * MiB, {{.start = Sector, .serial = 1}, {.start = 4 * MiB + Sector, .serial = 2}, {.start = 12 * MiB, .serial = 3}}));
    test::FaultyDevice device(sound);
    // The bad sector lies after the first two volumes, which end before 6 MiB, and before the
    // third at 12 MiB. It is off any round boundary, so StoppedAt must name the failing sector
    // itself and not the start of a larger read.
    const std::uint64_t bad = 8 * MiB + 3 * Sector;
    device.BadRanges.push_back({bad, bad + Sector});
    const VolumeSearchResult result = SearchAll(device, 16 * MiB);
    EXPECT_EQ(result.End, VolumeSearchEnd::ReadFailed);
    EXPECT_EQ(result.StoppedAt, bad);
    EXPECT_EQ(result.BytesSearched, bad);
    ASSERT_EQ(result.Volumes.size(), 2u);
    EXPECT_EQ(result.Volumes[0].SerialNumber, 1u);
    EXPECT_EQ(result.Volumes[1].SerialNumber, 2u);

    test::FaultyDevice shorter(sound);
    // The second volume's boot sector, at 4 MiB + 512, and its MFT 16 KiB further on are still
    // readable; its backup at 5 MiB is not.
    shorter.EndsAt = 4 * MiB + 64 * 1024;
    const VolumeSearchResult cut = SearchAll(shorter, 16 * MiB);
    EXPECT_EQ(cut.End, VolumeSearchEnd::DeviceEnded);
    EXPECT_EQ(cut.StoppedAt, 4 * MiB + 64 * 1024);
    ASSERT_EQ(cut.Volumes.size(), 2u);
    EXPECT_EQ(cut.Volumes[1].HowFound, BootSectorOnly); // its backup lies past the end
}

TEST(VolumeSearch, ADiskFullOfBootSectorsGivesABoundedListThatSaysSo)
{
    std::vector<std::byte> disk(8 * MiB);
    // With a copy in each sector, the one 100 sectors further on can also pass for a copy's
    // backup.
    const auto fake = BootSector(PlacedVolume{.totalSectors = 100}, 5);
    for (std::uint64_t at = 0; at < disk.size(); at += Sector) Place(disk, at, fake);
    const MemoryVolumeDevice device(disk);
    VolumeSearchControl control;
    control.MaxFinds = 300;
    const VolumeSearchResult result = SearchAll(device, disk.size(), control);
    EXPECT_EQ(result.End, VolumeSearchEnd::Capped);
    // Sectors 0 to 299 give one find each, so the cap is met at 300 * 512 = 153600. The list may
    // be shorter than the cap, since two copies can be joined into one volume.
    EXPECT_EQ(result.StoppedAt, 300 * Sector);
    EXPECT_LE(result.Volumes.size(), 300u);
    EXPECT_FALSE(result.Volumes.empty());
}

TEST(VolumeSearch, ReportsProgressAndHonoursTheStopFlag)
{
    // The volume starts in the third block, which the stop must keep from being read. It has to
    // fit there, so a block must hold at least 1 MiB and one sector.
    const std::uint64_t bytes = 3 * VolumeSearchBlockBytes;
    const MemoryVolumeDevice device(Disk(bytes, {{.start = VolumeSearchBlockBytes * 2 + Sector}}));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    int asked = 0;
    VolumeSearchControl control;
    control.Progress = [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); };
    // Answers no twice and yes the third time, so two blocks are searched and the search ends
    // before the third.
    control.Stop = [&] { return ++asked > 2; };
    const VolumeSearchResult result = SearchAll(device, bytes, control);
    EXPECT_EQ(result.End, VolumeSearchEnd::Stopped);
    EXPECT_EQ(result.StoppedAt, 2 * VolumeSearchBlockBytes);
    EXPECT_TRUE(result.Volumes.empty());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), std::make_pair(std::uint64_t{VolumeSearchBlockBytes}, bytes));
    EXPECT_EQ(reports.back().first, 2 * VolumeSearchBlockBytes);
}

// A sparse disk of 1 TiB with two volumes: only the stretches that hold data are read.
class SparseDevice final : public VolumeDevice {
public:
    std::uint64_t size = 0;
    std::map<std::uint64_t, std::vector<std::byte>> extents; // by their first byte
    // Mutable because ReadAt is const; it counts the bytes asked for, holes included, so reading
    // through the holes would show.
    mutable std::uint64_t bytesRead = 0;

    bool Exists() const override { return true; }
    DeviceRead ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const override
    {
        bytesRead += buffer.size();
        // Holes read as zeros, so the buffer is cleared before the extents are copied over it.
        std::fill(buffer.begin(), buffer.end(), std::byte{0});
        // Copies the part an extent shares with the read. For an extent of 50 bytes at 100 and a
        // read of 100 bytes at 120, i runs from 120 to 149 and bytes 20 to 49 go to the buffer's
        // start.
        for (const auto& [at, bytes] : extents)
            for (std::uint64_t i = std::max(at, offset); i < std::min(at + bytes.size(), offset + buffer.size()); ++i)
                buffer[i - offset] = bytes[i - at];
        // A read that passes the device's end counts as giving nothing, even if its first part
        // lies inside.
        return offset + buffer.size() <= size ? DeviceRead::Whole(buffer.size()) : DeviceRead::EndsAfter(0);
    }
    std::uint64_t NextDataAt(std::uint64_t offset) const override
    {
        // The map is sorted by first byte, so the first extent that ends after `offset` is the
        // nearest data. An offset inside an extent is returned as it is, one in a hole gives the
        // next extent's start, and one past the last extent gives UINT64_MAX.
        for (const auto& [at, bytes] : extents)
            if (at + bytes.size() > offset) return std::max(at, offset);
        return UINT64_MAX;
    }
};

TEST(VolumeSearch, SkipsTheHolesOfASparseDevice)
{
    SparseDevice device;
    device.size = std::uint64_t{1} << 40;
    const std::uint64_t first = 300 * MiB + 4096, second = (std::uint64_t{700} << 30) + 7 * Sector;
    device.extents[first] = Disk(2 * MiB, {{.start = 0, .serial = 1}});
    device.extents[second] = Disk(2 * MiB, {{.start = 0, .serial = 2}});
    const VolumeSearchResult result = SearchAll(device, device.size);
    EXPECT_EQ(result.End, VolumeSearchEnd::Searched);
    // Skipped holes count as searched, so the total is the full 1 TiB.
    EXPECT_EQ(result.BytesSearched, device.size);
    ASSERT_EQ(result.Volumes.size(), 2u);
    EXPECT_EQ(result.Volumes[0].StartByte, first);
    EXPECT_EQ(result.Volumes[1].StartByte, second);
    EXPECT_EQ(result.Volumes[1].HowFound, BootSectorAndBackup);
    // The two extents hold 4 MiB together; the limit leaves room for reads larger than the data.
    EXPECT_LT(device.bytesRead, 32 * MiB);
}

// A disk whose table is gone: its volumes are found and numbered from 1, beside the whole
// disk; a volume inside another is told apart; the one NTFS volume is the one a scan picks.
TEST(SourceSearch, ADiskWithoutATableGetsItsVolumesByName)
{
    auto device = std::make_shared<MemoryVolumeDevice>(Disk(8 * MiB, {{.start = MiB, .serial = 1}}));
    Source source = DescribeSource("disk.img", SourceFormat::RawImage, device, 8 * MiB, VolumeProbing::Signatures);
    ASSERT_EQ(UnlistedStretches(source).size(), 1u);
    SearchUnlistedVolumes(source, {}, VolumeProbing::Signatures);
    // Volume 0 is the whole disk and volume 1 the find. With no partitions in the table, the
    // find's number starts at 1.
    ASSERT_EQ(source.Volumes.size(), 2u);
    const SourceVolume& found = source.Volumes[1];
    EXPECT_EQ(found.PartitionNumber, 1);
    EXPECT_TRUE(found.FoundBySearch);
    EXPECT_EQ(found.FileSystem, FileSystemKind::NTFS);
    EXPECT_EQ(found.StartByte, MiB);
    // 0 means that it overlaps no partition.
    EXPECT_EQ(found.Overlaps, 0);
    const auto chosen = ChooseVolume(source, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<SourceVolume>(chosen));
    EXPECT_EQ(std::get<SourceVolume>(chosen).StartByte, MiB);

    // The found volume reads from its own first byte.
    std::vector<std::byte> head(512);
    ASSERT_TRUE(found.Device->ReadAt(0, head));
    EXPECT_TRUE(HasNTFSOemId(head));
}

TEST(SourceSearch, AVolumeOfItsOwnIsNotSearched)
{
    // The outer volume fills the image: 8191 sectors and the backup make 8192 * 512 = 4 MiB. The
    // inner one at 1 MiB gives a search something to find, yet no stretch may be offered.
    auto device = std::make_shared<MemoryVolumeDevice>(Disk(4 * MiB, {{.start = 0, .totalSectors = 8191}, {.start = MiB}}));
    const Source source = DescribeSource("volume.img", SourceFormat::RawImage, device, 4 * MiB, VolumeProbing::Signatures);
    EXPECT_TRUE(UnlistedStretches(source).empty());
}

// The stretches no partition covers, more than 1 MiB each, are searched; a volume found
// there is numbered after the table's partitions and said to overlap the one it reaches into.
TEST(SourceSearch, StretchesNoPartitionCoversAreSearched)
{
    // The volume is 8192 sectors or 4 MiB long, so it ends at 13 MiB + 512, inside partition 2.
    // Its backup at 13 MiB lies outside the searched stretches and is read as the boot sector's
    // partner.
    std::vector<std::byte> disk = Disk(16 * MiB, {{.start = 9 * MiB + Sector, .totalSectors = 4 * 2048 - 1, .serial = 3}});
    // MBR: partition 1 of 7 MiB at 1 MiB, partition 2 of 2 MiB at 12 MiB.
    const auto entry = [&](std::size_t slot, std::uint64_t startSector, std::uint64_t sectors) {
        // The MBR's four entries of 16 bytes start at 0x1BE, with the type at byte 4, the first
        // sector at 8 and the sector count at 12. Type 0x07 is the one NTFS partitions use.
        const std::size_t at = 0x1BE + 16 * slot;
        disk[at + 4] = std::byte{0x07};
        test::PutLE(disk, at + 8, startSector, 4);
        test::PutLE(disk, at + 12, sectors, 4);
    };
    entry(0, 2048, 7 * 2048);
    entry(1, 12 * 2048, 2 * 2048);
    // The bytes 55 AA end a valid MBR and have to be there for the sector to be taken as a
    // partition table.
    disk[510] = std::byte{0x55};
    disk[511] = std::byte{0xAA};
    auto device = std::make_shared<MemoryVolumeDevice>(disk);
    Source source = DescribeSource("disk.img", SourceFormat::RawImage, device, disk.size(), VolumeProbing::Signatures);
    ASSERT_EQ(source.Table.Scheme, PartitionScheme::MBR);
    const auto stretches = UnlistedStretches(source);
    ASSERT_EQ(stretches.size(), 2u); // 8-12 MiB and 14-16 MiB; the first MiB is alignment
    EXPECT_EQ(stretches[0].Begin, 8 * MiB);
    EXPECT_EQ(stretches[0].End, 12 * MiB);
    EXPECT_EQ(stretches[1].Begin, 14 * MiB);
    SearchUnlistedVolumes(source, {}, VolumeProbing::Signatures);
    ASSERT_EQ(source.Volumes.size(), 3u);
    // The table's partitions keep numbers 1 and 2, so the find gets the next one.
    EXPECT_EQ(source.Volumes[2].PartitionNumber, 3);
    EXPECT_EQ(source.Volumes[2].StartByte, 9 * MiB + Sector);
    EXPECT_EQ(source.Volumes[2].Overlaps, 2);
    EXPECT_EQ(source.Search->End, VolumeSearchEnd::Searched);
}

} // namespace
} // namespace velmora
