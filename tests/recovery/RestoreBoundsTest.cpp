#include "RestoreFixture.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::RestoreScene;

// A damaged record may claim far more than the volume holds, in its size and in its runs.
// Its output stops where the volume's sectors end, whatever lies past them on the device
// and wherever the runs point, instead of filling the disk with zeros.
TEST(RestoreEngine, NoFileComesOutLargerThanTheVolume)
{
    // A volume of 144 sectors: the MFT's 16 clusters, then two more.
    constexpr std::int32_t LastSector = 143;
    constexpr std::uint64_t VolumeBytes = (LastSector + 1) * 512;
    struct Case {
        const char* what;
        std::vector<DataRun> runs;
        std::function<std::string(const RestoreScene&)> expected;
        std::vector<ZeroRange> zeros;
    };
    const Case cases[] = {
        {"a run of 1 MiB from the volume's start", {{0, 256}},
         [](const RestoreScene& s) { return s.VolumeBytes(0, VolumeBytes); },
         {{VolumeBytes, (1 << 20) - VolumeBytes, ZeroReason::LargerThanVolume}}},
        {"a run far past the volume's end", {{1000, 256}}, [](const RestoreScene&) { return std::string(VolumeBytes, '\0'); },
         {{VolumeBytes, (1 << 20) - VolumeBytes, ZeroReason::LargerThanVolume},
          {0, VolumeBytes, ZeroReason::PastVolume}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreScene scene;
        scene.state.ScannedVolume.Geometry.TotalSectors = LastSector;
        scene.PlaceMFTAt(0);
        scene.ListRuns(40, u"claims.bin", 1 << 20, c.runs);

        const auto result = scene.Restore({RestoreScene::Item(u"claims.bin")});
        EXPECT_EQ(result.Outcomes(), (std::vector<ItemOutcome>{ItemOutcome::Partial}));
        EXPECT_EQ(result.Reports[0].Zeros, c.zeros);
        const std::string output = scene.Output("claims.bin");
        EXPECT_EQ(output.size(), VolumeBytes);
        EXPECT_TRUE(output == c.expected(scene));
    }
}

} // namespace
} // namespace velmora
