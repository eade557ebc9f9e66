#include "platform/BytesProbe.h"

#include "FixtureManifest.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace velmora {
namespace {

// An ext2 superblock's magic and label, as a volume keeps them from before it was NTFS.
void AddExt2Signature(std::vector<std::byte>& bytes)
{
    constexpr std::size_t superblock = 1024;
    bytes[superblock + 0x38] = std::byte{0x53};
    bytes[superblock + 0x39] = std::byte{0xEF};
    const std::string label = "OldExt";
    std::transform(label.begin(), label.end(), bytes.begin() + superblock + 0x78, [](char c) { return std::byte(c); });
}

// Where libblkid finds two file systems and will not choose, the probe names both, so
// that the caller can say so instead of taking one for the other.
TEST(ProbeBytesWithBlkid, NamesEveryFileSystemWhenTwoAreFound)
{
    auto bytes = test::ReadWholeFileBytes(test::Fixture("basic").ImagePath());
    const VolumeProbe ntfs = ProbeBytesWithBlkid(bytes);
    EXPECT_EQ(ntfs.Type, "ntfs");
    EXPECT_EQ(ntfs.Label, "Basic");
    EXPECT_TRUE(ntfs.AmbivalentTypes.empty());

    AddExt2Signature(bytes);
    const VolumeProbe both = ProbeBytesWithBlkid(bytes);
    EXPECT_EQ(both.Type, "");
    EXPECT_EQ(both.Label, "");
    auto types = both.AmbivalentTypes;
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"ext2", "ntfs"}));
}

} // namespace
} // namespace velmora
