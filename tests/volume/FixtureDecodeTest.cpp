#include "FixtureManifest.h"
#include "platform/FileVolumeDevice.h"
#include "scan/MFTLocator.h"
#include "volume/RecordDecoder.h"
#include "volume/SectorReader.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Reads a whole file record straight from the image, through the MFT's extents.
std::vector<std::byte> RecordFromImage(const Volume& volume, const MFTLayout& mft, std::int64_t record)
{
    const std::int64_t clusterBytes = std::int64_t{volume.Geometry.SectorsPerCluster} * volume.Geometry.BytesPerSector;
    std::int64_t offset = record * mft.MFTRecordSize;
    for (const auto& extent : mft.MFTExtents) {
        const std::int64_t extentBytes = std::int64_t{extent.Count} * clusterBytes;
        if (offset < extentBytes) {
            std::vector<std::byte> bytes(static_cast<std::size_t>(mft.MFTRecordSize));
            const auto sector = ClusterToSector(volume.Geometry, extent.LCN) + offset / volume.Geometry.BytesPerSector;
            EXPECT_TRUE(ReadSectors(volume, static_cast<std::uint32_t>(sector), bytes));
            return bytes;
        }
        offset -= extentBytes;
    }
    return {};
}

TEST(FixtureDecode, EveryDeletedFileDecodesAsTheDriverWroteIt)
{
    const auto fixtures = test::AllFixtures();
    ASSERT_FALSE(fixtures.empty());
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.volume);
        Volume volume{"C:", std::make_shared<FileVolumeDevice>(fixture.ImagePath()), {}};
        MFTLayout mft;
        DecodedRecord file;
        ASSERT_EQ(LocateMFT(volume, mft, file), VolumeCheck::Passed);
        for (const auto& entry : fixture.files) {
            SCOPED_TRACE(entry.path);
            auto record = RecordFromImage(volume, mft, entry.record);
            ASSERT_FALSE(record.empty());
            const auto outcome = DecodeMFTRecord(record, 0, mft.MFTRecordSize, file);
            // The unnamed data, never the Zone.Identifier stream behind it.
            EXPECT_EQ(file.FSize, entry.size);
            EXPECT_EQ(file.Resident, entry.Has("resident"));
            EXPECT_EQ(outcome, entry.Has("resident") ? DecodeOutcome::ResidentData : DecodeOutcome::NonResidentData);
            if (entry.Has("fragmented")) {
                EXPECT_GT(file.ClusterList.Count(), 1u);
            }
            // Holes end this decoder's runs; runs beyond the base record are not its to find.
            if (entry.Has("nonresident") && !entry.Has("sparse") && !entry.Has("compressed") && !entry.Has("name-lost")) {
                std::int64_t clusters = 0;
                for (const auto& run : file.ClusterList.Runs()) clusters += run.Count;
                EXPECT_GE(clusters * volume.Geometry.SectorsPerCluster * volume.Geometry.BytesPerSector, entry.size);
            }
        }
    }
}

} // namespace
} // namespace velmora
