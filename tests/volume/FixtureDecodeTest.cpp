/*
 * Decodes the deleted files of recorded volume images and compares size, residency and runs with
 * what each image's manifest says. For each image the MFT is located first, because that fills in
 * the geometry and the extents through which the file records are then read. The decoder gets the
 * record's bytes and a source of two callbacks, one for other file records and one for clusters,
 * both reading from the same image.
 */
#include "FixtureManifest.h"
#include "platform/FileVolumeDevice.h"
#include "scan/MFTLocator.h"
#include "volume/SectorReader.h"
#include "volume/StreamLayout.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

// Reads a whole file record straight from the image, through the MFT's extents.
std::vector<std::byte> RecordFromImage(const Volume& volume, const MFTLayout& mft, std::uint64_t record)
{
    const std::int64_t clusterBytes = std::int64_t{volume.Geometry.SectorsPerCluster} * volume.Geometry.BytesPerSector;
    // The record's place in the MFT stream is reduced extent by extent until it falls inside one.
    // With 1024-byte records and 4096-byte clusters, record 10 is at 10240; a first extent of two
    // clusters covers 8192, so the record lies 2048 bytes into the second.
    auto offset = static_cast<std::int64_t>(record) * mft.MFTRecordSize;
    for (const auto& extent : mft.MFTExtents) {
        const std::int64_t extentBytes = extent.Count * clusterBytes;
        if (offset < extentBytes) {
            std::vector<std::byte> bytes(static_cast<std::size_t>(mft.MFTRecordSize));
            const auto sector = ClusterToSector(volume.Geometry, extent.LCN) + offset / volume.Geometry.BytesPerSector;
            EXPECT_TRUE(ReadSectors(volume, static_cast<std::uint64_t>(sector), bytes));
            return bytes;
        }
        offset -= extentBytes;
    }
    // The record number lies past the last extent. The caller takes an empty result as a failure.
    return {};
}

TEST(FixtureDecode, EveryDeletedFileDecodesAsTheDriverWroteIt)
{
    const auto fixtures = test::AllFixtures();
    // Without this the loop would run zero times and the test would pass with nothing checked.
    ASSERT_FALSE(fixtures.empty());
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.volume);
        Volume volume{"C:", std::make_shared<FileVolumeDevice>(fixture.ImagePath()), {}};
        MFTLayout mft;
        // The volume starts with an empty geometry, so this has to succeed before the cluster size
        // is worked out or a record is read.
        ASSERT_EQ(LocateMFT(volume, mft), VolumeCheck::Passed);
        // Other records straight from the image too, each read once.
        std::map<std::uint64_t, std::vector<std::byte>> records;
        RecordSource source;
        source.ClusterBytes = std::int64_t{volume.Geometry.SectorsPerCluster} * volume.Geometry.BytesPerSector;
        source.RecordAt = [&](std::uint64_t number) -> std::span<const std::byte> {
            // The returned span points into the map's vector. Adding to a std::map does not move
            // its other entries, so spans handed out earlier stay valid while more records are
            // read; a container that moves its elements would not be a plain replacement.
            auto [at, added] = records.try_emplace(number);
            if (added) at->second = RecordFromImage(volume, mft, number);
            return at->second;
        };
        source.ReadClusters = [&](std::int64_t lcn, std::span<std::byte> bytes) {
            return static_cast<bool>(
                ReadSectors(volume, static_cast<std::uint64_t>(ClusterToSector(volume.Geometry, lcn)), bytes));
        };
        for (const auto& entry : fixture.files) {
            SCOPED_TRACE(entry.path);
            const auto record = RecordFromImage(volume, mft, static_cast<std::uint64_t>(entry.record));
            ASSERT_FALSE(record.empty());
            const LayoutResult decoded = DecodeStreamLayout(record, static_cast<std::uint64_t>(entry.record), u"", source);
            ASSERT_EQ(decoded.Problem, LayoutProblem::None);
            const StreamLayout& layout = decoded.Layout;
            // The unnamed data, never the Zone.Identifier stream behind it.
            EXPECT_EQ(layout.Size, entry.size);
            EXPECT_EQ(layout.Resident, entry.Has("resident"));
            if (entry.Has("fragmented")) {
                EXPECT_GT(layout.Runs.size(), 1u);
            }
            // Holes count: they stand for clusters of the file too.
            if (entry.Has("nonresident") && !entry.Has("name-lost")) {
                std::int64_t clusters = 0;
                for (const DataRun& run : layout.Runs) clusters += run.Count;
                // Clusters are handed out whole, so the runs may cover more than the file: 5000
                // bytes in 4096-byte clusters take two, or 8192 bytes. Less than the size would
                // mean that runs were lost.
                EXPECT_GE(clusters * source.ClusterBytes, entry.size);
            }
        }
    }
}

} // namespace
} // namespace velmora
