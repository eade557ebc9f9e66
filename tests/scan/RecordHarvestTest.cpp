/*
 * Runs the record harvest over disks held in memory, in an image file, or behind sparse, slow and
 * faulty devices, and checks which NTFS records and other clues it reports and at which disk byte.
 * Most tests load a fixture volume, place it at a chosen offset on a larger disk, harvest that
 * disk and look up the results by disk byte. Several offsets are worked out from HarvestBlockBytes
 * so that a record lies across two of the blocks the harvest works in. Other tests patch single
 * records and ask FileRecordBytesAt directly, or compare two harvests of the same bytes.
 */
#include "scan/RecordHarvest.h"

#include "scan/FileSystemSearch.h"
#include "FakeDevices.h"
#include "HarvestDisks.h"
#include "TemporaryFolder.h"
#include "platform/FileVolumeDevice.h"
#include "volume/LittleEndianReader.h"
#include "volume/MemoryVolumeDevice.h"
#include "volume/RecordLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace velmora {
namespace {

using test::HarvestVolume;
using test::LoadHarvestVolume;

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// The range starts at byte 0, so size is also its end, and it is the value BytesDone has to reach
// when nothing stops the harvest. It may go past what the device can deliver; the rest then has to
// turn up in Unread.
RecordHarvest HarvestWhole(std::shared_ptr<const VolumeDevice> device, std::uint64_t size)
{
    return HarvestRecords(std::move(device), 0, size);
}

// A linear search for a record that starts at exactly this byte, null when there is none. The
// pointer leads into the harvest's own vector, so the harvest has to stay alive and unchanged
// while it is used.
const HarvestedRecord* RecordAt(const RecordHarvest& harvest, std::uint64_t diskByte)
{
    for (const HarvestedRecord& record : harvest.Finds.Records)
        if (record.DiskByte == diskByte) return &record;
    return nullptr;
}

struct PlacementCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    const char* fixture;
    // With 1024-byte records, a first record at volume byte 16384 and an offset of
    // HarvestBlockBytes - 16384 - 512, the record starts 512 bytes before the block's end and has
    // its second half in the next block.
    std::uint64_t offset; // where the volume lies inside a zeroed disk
};

// Each fixture as it lies on a disk: at its start, at an odd sector, and where its MFT's
// first record lies across two of the harvest's blocks.
const PlacementCase Placements[] = {
    {"basic_at_start", "basic", 0},
    {"basic_at_odd_sector", "basic", 12345 * 512},
    {"basic_record0_across_blocks", "basic", HarvestBlockBytes - 16384 - 512},
    {"cluster512_at_odd_sector", "cluster512", 777 * 512},
    {"cluster64k_record0_across_blocks", "cluster64k", 2 * HarvestBlockBytes - 131072 - 512},
    {"sector4k_record0_across_blocks", "sector4k", HarvestBlockBytes - 16384 - 2048},
};

// GoogleTest finds this overload through the namespace of PlacementCase. Without it a failing case
// would be printed as the raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class HarvestPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(HarvestPlacement, FindsEachRecordOnceWithTheCluesOfItsGeometry)
{
    const PlacementCase& c = GetParam();
    const HarvestVolume volume = LoadHarvestVolume(c.fixture);
    // The 3 MiB of zeros after the volume keep its backup boot sector from being the last sector
    // of the disk, so that sector has to be found by its contents and not by its place.
    std::vector<std::byte> disk(c.offset + volume.Bytes.size() + 3 * MiB);
    test::PlaceAt(disk, c.offset, volume.Bytes);
    const RecordHarvest harvest = HarvestWhole(std::make_shared<MemoryVolumeDevice>(disk), disk.size());

    EXPECT_FALSE(harvest.Stopped);
    EXPECT_TRUE(harvest.Unread.empty());
    EXPECT_EQ(harvest.BytesDone, disk.size());
    std::set<std::uint64_t> bytes;
    // insert gives false for a byte that is already in the set, so a record across two blocks that
    // both of them report fails here.
    for (const HarvestedRecord& record : harvest.Finds.Records) EXPECT_TRUE(bytes.insert(record.DiskByte).second) << record.DiskByte;

    // Clues carry bytes of the disk while MFTByte counts from the volume's start, so the offset is
    // added to every place before it is looked up.
    const std::uint64_t mft = c.offset + volume.MFTByte();
    const auto recordBytes = static_cast<std::uint64_t>(volume.Geometry.FileRecordBytes);
    const HarvestedRecord* mftRecord = RecordAt(harvest, mft);
    ASSERT_NE(mftRecord, nullptr);
    EXPECT_EQ(mftRecord->Number, 0u);
    EXPECT_EQ(mftRecord->RecordBytes, recordBytes);
    EXPECT_TRUE(mftRecord->IsInUse());
    // Record n lies n record sizes after record 0 while the MFT's first run reaches that far. NTFS
    // keeps the root folder in record 5, so with 1024-byte records it starts 5120 bytes in.
    const HarvestedRecord* root = RecordAt(harvest, mft + RootFolderRecord * recordBytes);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Number, RootFolderRecord);
    EXPECT_TRUE(root->IsFolder());
    // A base reference of 0 marks a record that stands for itself; an extension record would name
    // its base record here.
    EXPECT_EQ(root->BaseReference, 0u);

    // Both boot sectors, the first sector's and the backup in the volume's last.
    std::vector<std::uint64_t> boots;
    for (const BootSectorClue& boot : harvest.Finds.BootSectors) {
        boots.push_back(boot.DiskByte);
        EXPECT_EQ(boot.Geometry.MFTCluster, volume.Geometry.MFTCluster);
    }
    // Comparing whole vectors checks count and order too: one more boot sector found elsewhere, or
    // the backup listed before the first, fails.
    EXPECT_EQ(boots, (std::vector<std::uint64_t>{c.offset, c.offset + volume.BackupBootByte()}));

    // $MFT's runs from record 0 and from its copy in $MFTMirr, $MFTMirr's and $Bitmap's.
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::int64_t> firstLCN;
    // The key needs the disk byte as well as the number, because record 0 is found twice, in the
    // MFT and in its mirror. front() relies on each clue having at least one run.
    for (const SystemRecordClue& clue : harvest.Finds.SystemRecords) firstLCN[{clue.DiskByte, clue.Number}] = clue.Runs.front().LCN;
    // A key that is not in the map reads as LCN 0 here, so a missing clue shows up as a mismatch
    // with the geometry's cluster instead of a crash.
    EXPECT_EQ((firstLCN[{mft, 0}]), volume.Geometry.MFTCluster);
    EXPECT_EQ((firstLCN[{c.offset + volume.MirrorByte(), 0}]), volume.Geometry.MFTCluster);
    EXPECT_EQ((firstLCN[{mft + recordBytes, 1}]), volume.Geometry.MFTMirrorCluster);
    // The geometry has no cluster to compare $Bitmap's run with, so the check is just that the
    // clue exists. contains is used because operator[] would insert the key.
    EXPECT_TRUE(firstLCN.contains({mft + BitmapRecord * recordBytes, static_cast<std::uint32_t>(BitmapRecord)}));

    // Every folder's index block VCN 0 lies where its record says.
    for (const FolderIndexClue& folder : harvest.Finds.FolderIndexes) {
        // The LCN counts clusters from the volume's start, so it is scaled by the cluster size and
        // moved by the volume's offset to give a disk byte.
        const std::uint64_t block = c.offset + static_cast<std::uint64_t>(folder.LCN) * volume.ClusterBytes();
        const bool found = std::any_of(harvest.Finds.IndexBlocks.begin(), harvest.Finds.IndexBlocks.end(), [&](const IndexBlockClue& b) {
            return b.DiskByte == block && b.VCN == 0 && b.Folder == folder.Folder;
        });
        EXPECT_TRUE(found) << "folder " << folder.Folder;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HarvestPlacement, ::testing::ValuesIn(Placements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordHarvest, TheRecordsOfAVolumeAreTheSameWhereverItLies)
{
    const HarvestVolume volume = LoadHarvestVolume("basic");
    const RecordHarvest atStart = HarvestWhole(std::make_shared<MemoryVolumeDevice>(volume.Bytes), volume.Bytes.size());
    // The volume's first three sectors end one block and the rest starts in the next, which shifts
    // each record against the block ends compared with the harvest at byte 0.
    const std::uint64_t offset = HarvestBlockBytes - 3 * 512;
    // The vector holds just the zeros before the volume at first, so the size given to the harvest
    // has to be read after PlaceAt.
    std::vector<std::byte> disk(offset);
    test::PlaceAt(disk, offset, volume.Bytes);
    const RecordHarvest moved = HarvestWhole(std::make_shared<MemoryVolumeDevice>(disk), disk.size());
    // The loop below indexes both lists with the same i, so a difference in length has to end the
    // test here.
    ASSERT_EQ(moved.Finds.Records.size(), atStart.Finds.Records.size());
    for (std::size_t i = 0; i < moved.Finds.Records.size(); ++i) {
        HarvestedRecord expected = atStart.Finds.Records[i];
        // The place is the one field allowed to differ. Everything else the comparison covers, and
        // the order of the list, has to be the same for both placements.
        expected.DiskByte += offset;
        EXPECT_EQ(moved.Finds.Records[i], expected);
    }
}

// A record of the fixture, raw, and what each patch does to whether it is taken.
TEST(RecordHarvest, TakesOnlyRecordsWhoseHeaderAndStridesAreSound)
{
    const HarvestVolume volume = LoadHarvestVolume("basic");
    const std::size_t at = static_cast<std::size_t>(volume.MFTByte() + RootFolderRecord * 1024);
    const std::vector<std::byte> root(volume.Bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                      volume.Bytes.begin() + static_cast<std::ptrdiff_t>(at + 1024));
    // The untouched record has to pass first; otherwise a 0 for a patched copy would not show that
    // the patch caused it.
    ASSERT_EQ(FileRecordBytesAt(root), 1024u);
    // Writes the low byte first, as NTFS stores its fields: 1000, which is 0x03E8, becomes E8 03.
    const auto put16 = [](std::vector<std::byte>& r, std::size_t offset, std::uint16_t value) {
        r[offset] = static_cast<std::byte>(value & 0xFF);
        r[offset + 1] = static_cast<std::byte>(value >> 8);
    };
    const std::uint16_t usOffset = *LittleEndianReader(root).U16(RecordField::UpdateSequenceOffset);
    // Each patch changes one field or byte of an otherwise sound record, so a failure names the
    // one check that did not hold.
    struct Patch {
        const char* what;
        std::function<void(std::vector<std::byte>&)> apply;
    };
    // A 1024-byte record has two 512-byte strides and needs three array entries, the update
    // sequence number and one per stride, so a count of 2 is one short. Setting the upper half of
    // BytesAllocated to 2 while the lower half stays 1024 gives 132096 bytes, past 64 KiB. 1032
    // bytes in use is 8 more than the record holds, and bytes 1022 and 1023 end the second stride.
    const Patch patches[] = {
        {"signature", [](auto& r) { r[0] = std::byte{'B'}; }},
        {"record size not a power of two", [&](auto& r) { put16(r, RecordField::BytesAllocated, 1000); }},
        {"record size past 64 KiB", [&](auto& r) { put16(r, RecordField::BytesAllocated + 2, 2); }},
        {"stride end torn", [](auto& r) { r[1022] = ~r[1022]; }},
        {"one entry short for its size", [&](auto& r) { put16(r, RecordField::UpdateSequenceCount, 2); }},
        {"array before the record number (NTFS 3.0)", [&](auto& r) { put16(r, RecordField::UpdateSequenceOffset, 0x2A); }},
        {"first attribute over the array", [&](auto& r) { put16(r, RecordField::FirstAttribute, usOffset); }},
        {"bytes in use past the record", [&](auto& r) { put16(r, RecordField::BytesInUse, 1032); }},
        {"first attribute past the bytes in use", [&](auto& r) { put16(r, RecordField::FirstAttribute, 1016); }},
    };
    for (const Patch& patch : patches) {
        // Each patch gets a fresh copy, so the patches do not add up.
        std::vector<std::byte> record = root;
        patch.apply(record);
        EXPECT_EQ(FileRecordBytesAt(record), 0u) << patch.what;
    }
    // The header still says 1024 bytes while the span holds 1023, so the size has to be checked
    // against what is there before the last stride's end is read.
    EXPECT_EQ(FileRecordBytesAt(std::span(root).first(1023)), 0u) << "cut short";
}

TEST(RecordHarvest, ReportsWhatItCouldNotReadAndKeepsTheRest)
{
    const HarvestVolume volume = LoadHarvestVolume("basic");
    const auto sound = std::make_shared<MemoryVolumeDevice>(volume.Bytes);
    const RecordHarvest intact = HarvestWhole(sound, volume.Bytes.size());
    const std::uint64_t mft = volume.MFTByte();
    // With 1024-byte records the bad 8192 bytes are the places of records 40 to 47, as long as the
    // MFT's first run reaches that far. Both ends are whole records, so none is cut in half.
    const std::uint64_t badBegin = mft + 40 * 1024, badEnd = badBegin + 8192;

    struct Fault {
        const char* what;
        std::vector<test::FaultyDevice::Range> bad;
        // UINT64_MAX puts the end past every read, so that row fails through its bad range alone.
        std::uint64_t endsAt;
        std::vector<UnreadRange> unread;
    };
    const std::uint64_t size = volume.Bytes.size();
    const Fault faults[] = {
        {"bad sectors inside the MFT", {{badBegin, badEnd}}, UINT64_MAX, {{badBegin, badEnd, UnreadableWhy::ReadFailed}}},
        {"an image cut short", {}, size - 3 * MiB, {{size - 3 * MiB, size, UnreadableWhy::PastDeviceEnd}}},
    };
    for (const Fault& fault : faults) {
        auto device = std::make_shared<test::FaultyDevice>(sound);
        device->BadRanges = fault.bad;
        device->EndsAt = fault.endsAt;
        const RecordHarvest harvest = HarvestWhole(device, size);
        // The unread ranges have to match to the byte: a failed read must be narrowed down to the
        // 8192 bad bytes instead of giving up the whole block around them.
        EXPECT_EQ(harvest.Unread, fault.unread) << fault.what;
        // Bytes that could not be read still count as done, so progress reaches the full size on a
        // damaged disk.
        EXPECT_EQ(harvest.BytesDone, size) << fault.what;
        // Exactly the records that lay in what could not be read are missing.
        std::size_t expected = 0;
        for (const HarvestedRecord& record : intact.Finds.Records) {
            const bool lost = std::any_of(fault.unread.begin(), fault.unread.end(), [&](const UnreadRange& r) {
                // Both ranges leave out their end. A record that starts 1024 bytes before Begin
                // ends exactly there and is kept; one that reaches a single byte further is lost.
                return record.DiskByte < r.End && record.DiskByte + record.RecordBytes > r.Begin;
            });
            if (lost) continue;
            ++expected;
            EXPECT_NE(RecordAt(harvest, record.DiskByte), nullptr) << fault.what << " record at " << record.DiskByte;
        }
        // The look-ups above prove that no readable record is missing; the equal count proves that
        // nothing was added, such as a record pieced together across the gap.
        EXPECT_EQ(harvest.Finds.Records.size(), expected) << fault.what;
    }
}

TEST(RecordHarvest, ReadsOnlyTheDataOfASparseDiskOfTwoTerabytes)
{
    const HarvestVolume volume = LoadHarvestVolume("cluster512");
    const std::uint64_t size = std::uint64_t{2} << 40;
    auto disk = std::make_shared<test::SparseDisk>(size);
    // One copy lies at an odd sector past the first terabyte, the other ends seven sectors before
    // the disk does, so byte positions have to stay 64 bits wide all the way.
    const std::uint64_t places[] = {(std::uint64_t{1} << 40) + 1234567 * 512, size - volume.Bytes.size() - 7 * 512};
    for (std::uint64_t at : places) disk->Put(at, volume.Bytes);
    std::uint64_t lastDone = 0, calls = 0;
    // The counters are plain integers captured by reference, so the calls have to come one at a
    // time and be over when HarvestRecords returns. Returning true lets the harvest go on.
    const RecordHarvest harvest = HarvestRecords(disk, 0, size, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, size);
        EXPECT_GE(done, lastDone);
        lastDone = done;
        ++calls;
        return true;
    });
    EXPECT_EQ(harvest.BytesDone, size);
    EXPECT_EQ(lastDone, size);
    EXPECT_GE(calls, 1u);
    // Each stretch of data is read once, in whole blocks at the most.
    EXPECT_LE(disk->bytesRead.load(), 2 * (volume.Bytes.size() + HarvestBlockBytes));
    for (std::uint64_t at : places) {
        const HarvestedRecord* record = RecordAt(harvest, at + volume.MFTByte());
        ASSERT_NE(record, nullptr) << at;
        EXPECT_EQ(record->Number, 0u);
    }
}

// A device slow enough that the harvest is still reading when the host first hears of it.
class SlowDevice final : public VolumeDevice {
public:
    explicit SlowDevice(std::uint64_t size) : size_(size) {}
    bool Exists() const override { return true; }
    // A read that crosses the end delivers nothing, even when its first part lies inside. The
    // method changes no member, so calls from several threads do not disturb each other.
    DeviceRead ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::fill(buffer.begin(), buffer.end(), std::byte{0});
        return offset + buffer.size() <= size_ ? DeviceRead::Whole(buffer.size()) : DeviceRead::EndsAfter(0);
    }

private:
    std::uint64_t size_;
};

TEST(RecordHarvest, AStopEndsTheReadsAndKeepsWhatCameBefore)
{
    // The disk has to be far larger than what is read before the first callback's answer takes
    // effect, or BytesDone would reach size and the last check would fail.
    const std::uint64_t size = 256 * MiB;
    const RecordHarvest harvest =
        HarvestRecords(std::make_shared<SlowDevice>(size), 0, size, [](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_TRUE(harvest.Stopped);
    // Stopped is set for the host's own stop, and OutOfMemory has to stay false so that the two
    // endings can be told apart.
    EXPECT_FALSE(harvest.OutOfMemory);
    EXPECT_LT(harvest.BytesDone, size);
}

// A disk whose every kilobyte is a record that passes every check, numbered at random:
// each is taken, and none of them makes a file system with a geometry.
TEST(RecordHarvest, ADiskOfLookAlikeRecordsGivesOnlyFileSystemsOfNoGeometry)
{
    const HarvestVolume volume = LoadHarvestVolume("basic");
    const std::size_t at = static_cast<std::size_t>(volume.MFTByte() + RootFolderRecord * 1024);
    std::vector<std::byte> disk(16 * MiB);
    std::uint32_t number = 12345;
    for (std::size_t offset = 0; offset < disk.size(); offset += 1024) {
        std::copy_n(volume.Bytes.begin() + static_cast<std::ptrdiff_t>(at), 1024, disk.begin() + static_cast<std::ptrdiff_t>(offset));
        // Unsigned arithmetic wraps at 32 bits by definition, so each run gives the same numbers.
        // With this multiplier and increment the sequence runs through all 32-bit values before
        // one comes back, so the 16384 records all have different numbers.
        number = number * 1103515245u + 12345u;
        // Stores the number low byte first. These four bytes lie outside the update sequence array
        // and the stride ends, so the copy still passes the record checks.
        for (int i = 0; i < 4; ++i) disk[offset + RecordField::RecordNumber + i] = static_cast<std::byte>(number >> (8 * i));
    }
    const RecordHarvest harvest = HarvestWhole(std::make_shared<MemoryVolumeDevice>(disk), disk.size());
    EXPECT_EQ(harvest.Finds.Records.size(), disk.size() / 1024);
    const std::vector<FoundFileSystem> systems = FindFileSystems(harvest.Finds);
    // The number of systems is bounded by the number of records, however the look-alikes are
    // grouped.
    EXPECT_LE(systems.size(), harvest.Finds.Records.size());
    for (const FoundFileSystem& system : systems) EXPECT_EQ(system.Source, GeometrySource::Unknown);
}

// Records are compared field by field, the clue lists by disk byte, count and order. The checks do
// not end the test, so one call reports every list that differs.
void ExpectSameFinds(const RecordHarvest& got, const RecordHarvest& expected, const std::string& what)
{
    EXPECT_EQ(got.Finds.Records, expected.Finds.Records) << what;
    const auto bytes = [](const auto& clues) {
        std::vector<std::uint64_t> at;
        for (const auto& clue : clues) at.push_back(clue.DiskByte);
        return at;
    };
    EXPECT_EQ(bytes(got.Finds.BootSectors), bytes(expected.Finds.BootSectors)) << what;
    EXPECT_EQ(bytes(got.Finds.SystemRecords), bytes(expected.Finds.SystemRecords)) << what;
    EXPECT_EQ(bytes(got.Finds.FolderIndexes), bytes(expected.Finds.FolderIndexes)) << what;
    EXPECT_EQ(bytes(got.Finds.IndexBlocks), bytes(expected.Finds.IndexBlocks)) << what;
    EXPECT_EQ(got.Unread, expected.Unread) << what;
    EXPECT_EQ(got.BytesDone, expected.BytesDone) << what;
}

// An image file lends its pages to the harvest's blocks instead of copying them: what it
// finds is what the same bytes in memory give, for ranges that start and end off a page,
// and across a hole after which the blocks start again.
TEST(RecordHarvest, AnImageFileGivesWhatTheSameBytesInMemoryGive)
{
    const HarvestVolume basic = LoadHarvestVolume("basic");
    const HarvestVolume sector4k = LoadHarvestVolume("sector4k");
    const std::uint64_t basicAt = 12345 * 512;
    // These 9 MiB are not written to the image, and harvesting has to start again after them.
    const std::uint64_t holeEnd = basicAt + basic.Bytes.size() + 9 * MiB;
    // Its MFT's first record lies across a block's end.
    const std::uint64_t sector4kAt = (holeEnd / HarvestBlockBytes + 1) * HarvestBlockBytes - 16384 - 2048;
    std::vector<std::byte> disk(sector4kAt + sector4k.Bytes.size() + 3 * 512);
    test::PlaceAt(disk, basicAt, basic.Bytes);
    test::PlaceAt(disk, sector4kAt, sector4k.Bytes);

    const test::TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string image = (folder.path / "disk.img").string();
    {
        // The zeros between the volumes are left out, a hole of the file.
        std::ofstream out(image, std::ios::binary);
        out.write(reinterpret_cast<const char*>(disk.data()), static_cast<std::streamsize>(basicAt + basic.Bytes.size()));
        // Seeking past the end and writing there leaves a gap that reads as zeros, the same bytes
        // the vector holds at that place.
        out.seekp(static_cast<std::streamoff>(holeEnd));
        out.write(reinterpret_cast<const char*>(disk.data() + holeEnd), static_cast<std::streamsize>(disk.size() - holeEnd));
        // The stream closes at the end of this block, so what it still buffers is in the file
        // before FileVolumeDevice opens it.
        ASSERT_TRUE(out.good());
    }
    const auto file = std::make_shared<FileVolumeDevice>(image);
    const auto memory = std::make_shared<MemoryVolumeDevice>(disk);
    const struct {
        const char* what;
        std::uint64_t start, length;
    } ranges[] = {
        {"the whole disk", 0, disk.size()},
        {"from an odd sector to one sector short of the end", 7 * 512, disk.size() - 8 * 512},
        {"from inside the first volume's MFT", basicAt + basic.MFTByte() + 3 * 1024, disk.size() - basicAt - basic.MFTByte() - 3 * 1024},
        // An image cut short: what lies past its end is named as not read, not skipped as a hole.
        {"past the image's end", 0, disk.size() + 5 * MiB},
    };
    for (const auto& range : ranges) {
        const RecordHarvest fromFile = HarvestRecords(file, range.start, range.length);
        const RecordHarvest fromMemory = HarvestRecords(memory, range.start, range.length);
        // Two empty results would also be equal, so the comparison counts only once something was
        // found.
        EXPECT_FALSE(fromFile.Finds.Records.empty()) << range.what;
        ExpectSameFinds(fromFile, fromMemory, range.what);
    }
    const RecordHarvest whole = HarvestRecords(file, 0, disk.size());
    // Equal results could still both lack a volume; these two look-ups show that the MFT before
    // the hole and the one after it were reached.
    EXPECT_NE(RecordAt(whole, basicAt + basic.MFTByte()), nullptr);
    EXPECT_NE(RecordAt(whole, sector4kAt + sector4k.MFTByte()), nullptr);
}

// A 4 KiB record across a block's end, and a 1 KiB one inside it that the block before
// holds whole: the second is found first, by the earlier block, yet the records come out
// by disk byte.
TEST(RecordHarvest, RecordsComeOutInDiskOrderWhenOneAcrossABlocksEndLiesBeforeOneInsideIt)
{
    const HarvestVolume basic = LoadHarvestVolume("basic");
    const HarvestVolume sector4k = LoadHarvestVolume("sector4k");
    // The caller gives the record size, which sets both where the root folder's record starts and
    // how much is copied.
    const auto recordOf = [](const HarvestVolume& volume, std::size_t bytes) {
        const auto at = static_cast<std::ptrdiff_t>(volume.MFTByte() + RootFolderRecord * bytes);
        return std::vector<std::byte>(volume.Bytes.begin() + at, volume.Bytes.begin() + at + static_cast<std::ptrdiff_t>(bytes));
    };
    const std::vector<std::byte> large = recordOf(sector4k, 4096);
    std::vector<std::byte> small = recordOf(basic, 1024);
    ASSERT_EQ(FileRecordBytesAt(large), 4096u);
    // The small one takes the large one's update sequence number, so that the strides of
    // both still end with their own.
    const std::size_t largeArray = *LittleEndianReader(large).U16(RecordField::UpdateSequenceOffset);
    const std::size_t smallArray = *LittleEndianReader(small).U16(RecordField::UpdateSequenceOffset);
    // The number stands at the array's start and at the end of each 512-byte stride. The small
    // record begins 1024 bytes into the large one, so its bytes 510 and 1022 are the large one's
    // 1534 and 2046, which are stride ends there too.
    for (std::size_t at : {smallArray, std::size_t{510}, std::size_t{1022}}) {
        small[at] = large[largeArray];
        small[at + 1] = large[largeArray + 1];
    }
    ASSERT_EQ(FileRecordBytesAt(small), 1024u);

    // The large record reaches 2048 bytes into the second block, while the small one ends exactly
    // where the first block does.
    const std::uint64_t largeAt = HarvestBlockBytes - 2048, smallAt = HarvestBlockBytes - 1024;
    std::vector<std::byte> disk(2 * HarvestBlockBytes);
    test::PlaceAt(disk, largeAt, large);
    // The small record has to be placed last, because it overwrites bytes 1024 to 2047 of the
    // large one.
    test::PlaceAt(disk, smallAt, small);
    // Both have to pass in place, overlap included; otherwise the order checked below would say
    // nothing about two accepted records.
    ASSERT_EQ(FileRecordBytesAt(std::span(disk).subspan(largeAt)), 4096u);
    ASSERT_EQ(FileRecordBytesAt(std::span(disk).subspan(smallAt)), 1024u);

    const RecordHarvest harvest = HarvestWhole(std::make_shared<MemoryVolumeDevice>(disk), disk.size());
    std::vector<std::uint64_t> found;
    for (const HarvestedRecord& record : harvest.Finds.Records) found.push_back(record.DiskByte);
    EXPECT_EQ(found, (std::vector<std::uint64_t>{largeAt, smallAt}));
}

TEST(RecordHarvest, AnEmptyOrUnalignedRangeReadsNothing)
{
    const auto device = std::make_shared<MemoryVolumeDevice>(std::vector<std::byte>(4096));
    EXPECT_TRUE(HarvestRecords(device, 0, 0).Finds.Records.empty());
    // Neither 100 nor 300 is a multiple of a sector, so the range is refused as a whole instead of
    // being rounded.
    EXPECT_EQ(HarvestRecords(device, 100, 300).BytesDone, 0u);
    // The range itself would be fine here, so the null device alone is what leaves nothing done.
    EXPECT_EQ(HarvestRecords(nullptr, 0, 4096).BytesDone, 0u);
}

} // namespace
} // namespace velmora
