/*
 * Looks for NTFS volumes on disks built in memory, where boot sectors, MFT records or both may be
 * gone, and checks the place, geometry and fragments reported. Most tests load a fixture volume,
 * damage it, place it on a larger disk and call Search, which harvests records from the whole disk
 * and passes the finds to FindFileSystems. The results are measured against a copy of the volume
 * taken before the damage. The last group skips the disk and gives InferGeometry bare clues, to
 * pin down when they settle a volume start and cluster size and when they do not.
 */
#include "scan/FileSystemSearch.h"

#include "HarvestDisks.h"
#include "scan/GeometryInference.h"
#include "scan/RecordHarvest.h"
#include "volume/MemoryVolumeDevice.h"
#include "volume/RecordLayout.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using test::HarvestVolume;
using test::LoadHarvestVolume;

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// Harvests the disk from its first byte to its last. A part left unread would make a missing file
// system look like a fault of the search, so that is checked first.
std::vector<FoundFileSystem> Search(const std::vector<std::byte>& disk)
{
    const RecordHarvest harvest = HarvestRecords(std::make_shared<MemoryVolumeDevice>(disk), 0, disk.size());
    EXPECT_TRUE(harvest.Unread.empty());
    return FindFileSystems(harvest.Finds);
}

// The records a file system's fragments hold, by number.
std::uint64_t FragmentRecords(const FoundFileSystem& system)
{
    // Counts the whole span of each fragment, which may take in records that were not found
    // themselves.
    std::uint64_t records = 0;
    for (const MFTFragment& fragment : system.Fragments) records += fragment.RecordCount;
    return records;
}

// Where record n of the found file system lies, if a fragment holds it.
std::optional<std::uint64_t> DiskByteOf(const FoundFileSystem& system, std::uint64_t number)
{
    // The first fragment that holds the number decides. With 1024-byte records, record 2 of a
    // fragment that starts at record 0 lies 2048 bytes past the fragment's DiskByte.
    for (const MFTFragment& fragment : system.Fragments)
        if (number >= fragment.FirstRecord && number < fragment.FirstRecord + fragment.RecordCount)
            return fragment.DiskByte + (number - fragment.FirstRecord) * static_cast<std::uint64_t>(system.Geometry.FileRecordBytes);
    return std::nullopt;
}

// Without $Bitmap's record the volume's size is only known to reach the furthest cluster
// its records name.
void ExpectGeometry(const FoundFileSystem& found, const HarvestVolume& volume, std::uint64_t offset, const std::string& what,
                    bool sizeKnown = true)
{
    EXPECT_EQ(found.VolumeStart, offset) << what;
    EXPECT_EQ(found.Geometry.ClusterBytes(), volume.ClusterBytes()) << what;
    EXPECT_EQ(found.Geometry.FileRecordBytes, volume.Geometry.FileRecordBytes) << what;
    EXPECT_EQ(found.Geometry.MFTCluster, volume.Geometry.MFTCluster) << what;
    // $Bitmap rounds its clusters up to whole 8 bytes.
    const std::int64_t bytes = found.Geometry.TotalSectors * found.Geometry.BytesPerSector;
    // Eight bytes of $Bitmap cover 64 clusters, one bit each, so the size may be off by up to that
    // many: 262144 bytes for 4096-byte clusters.
    const std::int64_t volumeBytes = volume.Geometry.TotalSectors * volume.Geometry.BytesPerSector;
    const auto slack = static_cast<std::int64_t>(64 * volume.ClusterBytes());
    EXPECT_LE(bytes, volumeBytes + slack) << what;
    if (sizeKnown) {
        EXPECT_GE(bytes, volumeBytes - slack) << what;
    } else {
        // With no lower bound to hold the size to, it need only be above zero and, as checked
        // before, not past the volume's end.
        EXPECT_GT(bytes, 0) << what;
    }
}

// One way to harm a volume, with what the search should still make of it. rootKept is false when
// the root folder's record and $Bitmap's are both lost, which also loosens the size check.
struct Damage {
    const char* name;
    std::function<void(HarvestVolume&)> apply;
    GeometrySource source;
    std::uint64_t firstRecord; // the lowest record a fragment holds
    bool rootKept = true;
};

// The mirror holds copies of records 0 to 3. That is why the last case, with 64 records of the MFT
// gone, still expects record 0 as the lowest, while the root folder's record, which has no copy
// there, is lost.
const Damage Damages[] = {
    {"intact", [](HarvestVolume&) {}, GeometrySource::BootSector, 0},
    {"boot_sectors_zeroed", [](HarvestVolume& v) { v.ZeroBootSectors(); }, GeometrySource::Inferred, 0},
    {"first_boot_sector_zeroed", [](HarvestVolume& v) { v.Zero(0, 512); }, GeometrySource::BackupBootSector, 0},
    {"record0_and_mirror_zeroed",
     [](HarvestVolume& v) {
         // Record 0 has to go in both places: left in the mirror, it would still be found and the
         // lowest record would be 0, not 1.
         v.Zero(v.MFTByte(), static_cast<std::uint64_t>(v.Geometry.FileRecordBytes));
         v.Zero(v.MirrorByte(), 4 * static_cast<std::uint64_t>(v.Geometry.FileRecordBytes));
     },
     GeometrySource::BootSector, 1},
    {"first_64_records_and_boot_sectors_zeroed",
     [](HarvestVolume& v) {
         v.ZeroBootSectors();
         v.Zero(v.MFTByte(), 64 * static_cast<std::uint64_t>(v.Geometry.FileRecordBytes));
     },
     GeometrySource::Inferred, 0, false},
};

// Points into Damages, whose static lifetime keeps the pointer good until the tests run.
struct SearchCase {
    const char* fixture;
    const Damage* damage;
};

// Pairs each of the four fixtures with each of the five damages, 20 cases in all.
std::vector<SearchCase> SearchCases()
{
    std::vector<SearchCase> cases;
    for (const char* fixture : {"basic", "cluster512", "cluster64k", "sector4k"})
        for (const Damage& damage : Damages) cases.push_back({fixture, &damage});
    return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SearchCase; without it a failure prints the raw bytes of the case.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.fixture << " " << c.damage->name; }

class DamagedVolumeSearch : public ::testing::TestWithParam<SearchCase> {};

// The volume at an odd sector of a larger zeroed disk: one file system, found where the
// volume starts with its geometry, whose fragments put each surviving record where it lies.
TEST_P(DamagedVolumeSearch, FindsTheVolumeWhereItLiesWithItsGeometry)
{
    const SearchCase& c = GetParam();
    HarvestVolume volume = LoadHarvestVolume(c.fixture);
    // Copied before the damage, so the expected places and sizes come from the volume as it was.
    const HarvestVolume intact = volume;
    c.damage->apply(volume);
    // Byte 2212352 is a multiple of 512 but not of 1024, so the volume is found only if the search
    // assumes no coarser alignment.
    const std::uint64_t offset = 4321 * 512;
    std::vector<std::byte> disk(offset + volume.Bytes.size() + MiB);
    test::PlaceAt(disk, offset, volume.Bytes);

    const std::vector<FoundFileSystem> systems = Search(disk);
    ASSERT_FALSE(systems.empty());
    const FoundFileSystem& found = systems.front();
    EXPECT_EQ(found.Source, c.damage->source);
    ExpectGeometry(found, intact, offset, c.fixture, c.damage->rootKept);
    // A single clue fits every cluster size, so an inferred geometry needs at least two that
    // agree.
    if (found.Source == GeometrySource::Inferred) {
        EXPECT_GE(found.AgreeingClues, 2u);
        EXPECT_LE(found.AgreeingClues, found.Clues);
    }
    ASSERT_FALSE(found.Fragments.empty());
    EXPECT_EQ(found.Fragments.front().FirstRecord, c.damage->firstRecord);
    // A fragment runs over gaps between the records found, so its span may be larger than their
    // number but never smaller.
    EXPECT_LE(found.RecordsFound, FragmentRecords(found));
    // The root folder's record, where the intact volume keeps it.
    const auto recordBytes = static_cast<std::uint64_t>(intact.Geometry.FileRecordBytes);
    if (c.damage->rootKept) {
        // If no fragment holds the record, DiskByteOf gives nullopt, which equals no offset, so a
        // missing root fails here too.
        EXPECT_EQ(DiskByteOf(found, RootFolderRecord), offset + intact.MFTByte() + RootFolderRecord * recordBytes);
    }
    // Whatever lies elsewhere on the disk is not taken for this volume's.
    for (std::size_t i = 1; i < systems.size(); ++i) EXPECT_EQ(systems[i].Source, GeometrySource::Unknown) << i;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedVolumeSearch, ::testing::ValuesIn(SearchCases()), [](const auto& info) {
    return std::string(info.param.fixture) + "_" + info.param.damage->name;
});

// A fragmented MFT whose first records are gone: its later extents are tied to it by the
// runs that the copy of record 0 in $MFTMirr names.
TEST(FileSystemSearch, TiesTheMFTsExtentsByTheRunsOfItsRecordZero)
{
    HarvestVolume volume = LoadHarvestVolume("basic");
    volume.ZeroBootSectors();
    // With 1024-byte records this clears records 0 to 63 of the MFT, which leaves record 0 only in
    // the mirror.
    volume.Zero(volume.MFTByte(), 64 * 1024);
    const std::vector<FoundFileSystem> systems = Search(volume.Bytes);
    ASSERT_EQ(systems.size(), 1u);
    const FoundFileSystem& found = systems.front();
    EXPECT_GE(found.MFTExtents.size(), 2u);
    EXPECT_EQ(found.MFTExtents.front().LCN, volume.Geometry.MFTCluster);
    // Records 0-3 from the mirror, then a fragment per extent.
    ASSERT_GE(found.Fragments.size(), found.MFTExtents.size() + 1);
    EXPECT_EQ(found.Fragments.front(), (MFTFragment{0, 4, volume.MirrorByte()}));
    // Adds up the clusters of the runs passed so far, which gives the VCN where the next run
    // starts.
    std::int64_t vcn = 0;
    for (const DataRun& run : found.MFTExtents) {
        // Turns the run's first VCN into a record number: with 4096-byte clusters, VCN 16 is byte
        // 65536 of the MFT, so record 64.
        const auto first = static_cast<std::uint64_t>(vcn) * volume.ClusterBytes() / 1024;
        // The volume starts at byte 0 of this disk, so a cluster's byte in the volume is also its
        // byte on the disk.
        const auto expected = static_cast<std::uint64_t>(run.LCN) * volume.ClusterBytes();
        // A run that starts below record 64 has had its head zeroed, so its first record is no
        // longer there to be located.
        if (first >= 64) {
            EXPECT_EQ(DiskByteOf(found, first), expected) << "run at VCN " << vcn;
        }
        vcn += run.Count;
    }
}

// bootSectors false means that both volumes lose theirs, so the two have to be told apart by their
// records alone.
struct PairCase {
    const char* name;
    const char* first;
    const char* second;
    bool bootSectors;
};

// Two volumes on one disk, as after a re-partition: never one file system.
const PairCase Pairs[] = {
    {"two_cluster_sizes_without_boot_sectors", "basic", "cluster64k", false},
    {"two_cluster_sizes_with_boot_sectors", "cluster512", "cluster64k", true},
    {"one_volume_twice_without_boot_sectors", "basic", "basic", false},
    {"one_volume_twice_with_boot_sectors", "sector4k", "sector4k", true},
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class VolumePairSearch : public ::testing::TestWithParam<PairCase> {};

// The hard cases place the same volume twice: both copies hold equal records, and only where these
// lie can separate them. The two results are expected in disk order.
TEST_P(VolumePairSearch, FindsEachFileSystemApart)
{
    const PairCase& c = GetParam();
    HarvestVolume first = LoadHarvestVolume(c.first), second = LoadHarvestVolume(c.second);
    const HarvestVolume firstIntact = first, secondIntact = second;
    if (!c.bootSectors) {
        first.ZeroBootSectors();
        second.ZeroBootSectors();
    }
    // The volumes start at odd sectors with a gap of 4099 sectors, so neither the start nor the
    // distance fits a larger cluster size.
    const std::uint64_t at1 = 777 * 512, at2 = at1 + first.Bytes.size() + 4099 * 512;
    std::vector<std::byte> disk;
    test::PlaceAt(disk, at1, first.Bytes);
    test::PlaceAt(disk, at2, second.Bytes);
    const std::vector<FoundFileSystem> systems = Search(disk);
    ASSERT_EQ(systems.size(), 2u);
    ExpectGeometry(systems[0], firstIntact, at1, c.first);
    ExpectGeometry(systems[1], secondIntact, at2, c.second);
    const GeometrySource source = c.bootSectors ? GeometrySource::BootSector : GeometrySource::Inferred;
    EXPECT_EQ(systems[0].Source, source);
    EXPECT_EQ(systems[1].Source, source);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VolumePairSearch, ::testing::ValuesIn(Pairs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileSystemSearch, RecordsWithNoCluesMakeAFileSystemOfNoGeometry)
{
    HarvestVolume volume = LoadHarvestVolume("basic");
    // Only the records from 30 on survive, moved off any cluster the rest would name.
    const std::uint64_t from = volume.MFTByte() + 30 * 1024, to = volume.MFTByte() + 60 * 1024;
    // The 30 records take 30720 bytes and start at byte 512512, well inside the 3 MiB.
    std::vector<std::byte> disk(3 * MiB);
    std::copy(volume.Bytes.begin() + static_cast<std::ptrdiff_t>(from), volume.Bytes.begin() + static_cast<std::ptrdiff_t>(to),
              disk.begin() + 512 * 1001);
    const std::vector<FoundFileSystem> systems = Search(disk);
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_EQ(systems[0].Source, GeometrySource::Unknown);
    // A cluster size of 0 stands for a geometry that is not known.
    EXPECT_EQ(systems[0].Geometry.ClusterBytes(), 0u);
    EXPECT_EQ(systems[0].Fragments.front().DiskByte, 512u * 1001);
    // Nothing else is on this disk, so the number 30 can only come from the records themselves.
    EXPECT_EQ(systems[0].Fragments.front().FirstRecord, 30u);
}

TEST(FileSystemSearch, NothingFoundOnAnEmptyOrGarbageDisk)
{
    EXPECT_TRUE(FindFileSystems({}).empty());
    std::vector<std::byte> garbage(8 * MiB);
    // A fixed start value gives the same garbage on every run. The unsigned arithmetic wraps by
    // definition, and the top byte is taken because the low bits of such a generator repeat after
    // a short period.
    std::uint32_t x = 1;
    for (std::byte& b : garbage) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::byte>(x >> 24);
    }
    EXPECT_TRUE(Search(garbage).empty());
}

// A clue pairs a cluster number with the disk byte where that cluster should lie. When found is
// false, start and clusterBytes are expected to be 0, but agreeing still tells how many clues the
// best guess had.
struct InferenceCase {
    const char* name;
    std::vector<ClusterClue> clues;
    bool found;
    std::uint64_t start, clusterBytes;
    std::uint32_t agreeing;
};

// A clue puts the volume start at its byte less cluster times cluster size. In the first row,
// 528384 - 4 * 4096 = 512000, and the second clue gives the same at 4096 but falls below 0 at
// 8192. In the tied row, two clues give start 0 at 4096 and two give 8192 at 65536, so neither
// wins. Cluster 100 at byte 4096 would start before the disk even with 512-byte clusters, so it
// counts for nothing.
const InferenceCase InferenceCases[] = {
    {"two_clues_agree_at_4k", {{4, 1000 * 512 + 4 * 4096}, {4095, 1000 * 512 + 4095 * 4096}}, true, 1000 * 512, 4096, 2},
    {"one_clue_fits_every_size", {{4, 1000 * 512 + 4 * 4096}}, false, 0, 0, 1},
    {"clues_at_cluster_0_fit_every_size", {{0, 8192}, {0, 8192 + 512}}, false, 0, 0, 1},
    {"the_same_clue_twice_counts_once", {{4, 16384}, {4, 16384}}, false, 0, 0, 1},
    {"most_agree_among_noise",
     {{4, 3 * 65536 + 4 * 65536}, {255, 3 * 65536 + 255 * 65536}, {80, 3 * 65536 + 80 * 65536}, {7, 999 * 512}, {9, 1234 * 4096}},
     true, 3 * 65536, 65536, 3},
    {"two_geometries_as_likely", {{1, 4096}, {2, 8192}, {1, 8192 + 65536}, {2, 8192 + 131072}}, false, 0, 0, 2},
    {"starts_before_the_device_are_none", {{100, 4096}, {200, 8192}}, false, 0, 0, 0},
    {"negative_clusters_are_none", {{-4, 4096}, {-8, 8192}}, false, 0, 0, 0},
    {"largest_cluster", {{2, 2 * (2 << 20)}, {3, 3 * (2 << 20)}}, true, 0, 2 << 20, 2},
};

void PrintTo(const InferenceCase& c, std::ostream* os) { *os << c.name; }

class Inference : public ::testing::TestWithParam<InferenceCase> {};

TEST_P(Inference, WeighsTheClues)
{
    const InferenceCase& c = GetParam();
    const InferredGeometry inferred = InferGeometry(c.clues);
    EXPECT_EQ(inferred.Found, c.found);
    EXPECT_EQ(inferred.VolumeStart, c.start);
    EXPECT_EQ(inferred.ClusterBytes, c.clusterBytes);
    EXPECT_EQ(inferred.AgreeingClues, c.agreeing);
}

INSTANTIATE_TEST_SUITE_P(Clues, Inference, ::testing::ValuesIn(InferenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
