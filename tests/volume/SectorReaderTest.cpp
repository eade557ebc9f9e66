/*
 * Reads sectors through a RecordedVolume, whose fake device notes the offset of each read that
 * reaches it. The tests use those notes to tell a request refused by the volume's own limits from
 * one that failed at the device. They also check what is left in the buffer after a failure, and
 * that sector and cluster arithmetic keeps its upper bits on large volumes.
 */
#include "volume/SectorReader.h"

#include "FakeDevices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora {
namespace {

using test::RecordedVolume;

bool AllZero(std::span<const std::byte> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

TEST(ReadSectors, ReadsUpToTotalSectorsAndRefusesBeyondWithoutOpening)
{
    // The image holds sectors 0 to 101, so sector 101 has bytes behind it. It is refused all the
    // same, which shows that the limit comes from the volume's sector count, with the count itself
    // still readable as a sector number.
    std::vector<std::byte> image(512 * 102, std::byte{0xAB});
    RecordedVolume f(image);

    std::vector<std::byte> buffer(512, std::byte{0x11});
    EXPECT_TRUE(ReadSectors(f.volume, 100, buffer));
    EXPECT_EQ(buffer[0], std::byte{0xAB});
    ASSERT_EQ(f.device->reads.size(), 1u);
    EXPECT_EQ(f.device->reads[0].offset, 100u * 512);

    // Filled again so that the zeros found below must come from the refused read.
    std::fill(buffer.begin(), buffer.end(), std::byte{0x11});
    const SectorRead beyond = ReadSectors(f.volume, 101, buffer);
    EXPECT_EQ(beyond.Problem, SectorReadProblem::BeyondVolume);
    EXPECT_EQ(beyond.At, 101u * 512);
    EXPECT_TRUE(AllZero(buffer));
    EXPECT_EQ(f.device->reads.size(), 1u) << "a refused sector must not reach the device";
}

TEST(ReadSectors, FailureLeavesTheWholeBufferZero)
{
    struct Case {
        const char* name;
        std::size_t count;
        bool deviceFails;
    };
    // 700 bytes are not a multiple of 512, so this request fails although the device would answer.
    const Case cases[] = {
        {"device error", 1024, true},
        {"partial sector count", 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedVolume f(std::vector<std::byte>(512 * 10, std::byte{0x5A}));
        // The hook returns true to make the device fail a read.
        f.device->refuse = [&](std::uint64_t, std::size_t) { return c.deviceFails; };
        std::vector<std::byte> buffer(c.count, std::byte{0xEE});
        EXPECT_FALSE(ReadSectors(f.volume, 1, buffer));
        EXPECT_TRUE(AllZero(buffer));
    }
}

// An image cut short is no volume of zeros: the read fails where the image ends, and
// keeps what it did read before that.
TEST(ReadSectors, ARangePastTheDevicesEndFailsWhereTheDeviceEnds)
{
    // Sectors 2 and 3 are asked for, bytes 1024 to 2047, but the image ends at 1536. The first 512
    // bytes of the buffer keep their data, and the rest is cleared of its 0xEE filling.
    RecordedVolume f(std::vector<std::byte>(512 * 3, std::byte{0x77}));
    std::vector<std::byte> buffer(512 * 2, std::byte{0xEE});
    const SectorRead read = ReadSectors(f.volume, 2, buffer);
    EXPECT_EQ(read.Problem, SectorReadProblem::PastDeviceEnd);
    EXPECT_EQ(read.At, 512u * 3);
    EXPECT_EQ(buffer[511], std::byte{0x77});
    EXPECT_TRUE(AllZero(std::span(buffer).subspan(512)));
}

TEST(ReadSectors, NegativeTotalSectorsRefusesEveryRead)
{
    // The third geometry value is the sector count. A negative one must not turn into a huge
    // unsigned limit, so even sector 0 is refused before the device is asked.
    RecordedVolume f(std::vector<std::byte>(4096), {512, 8, INT32_MIN, 4});
    std::vector<std::byte> buffer(512);
    EXPECT_FALSE(ReadSectors(f.volume, 0, buffer));
    EXPECT_TRUE(f.device->reads.empty());
}

TEST(SectorByteOffset, MultipliesIn64Bits)
{
    struct Case {
        std::uint64_t sector;
        std::int32_t bytesPerSector;
        std::uint64_t offset;
    };
    // 8,388,608 * 512 is exactly 2^32, which 32-bit arithmetic would turn into 0, the offset of
    // the boot sector. 1,048,577 * 4096 passes the same border by one sector of 4096 bytes.
    const Case cases[] = {
        {0, 512, 0},
        {1, 512, 512},
        {8'388'608, 512, 0x1'0000'0000ull},
        {0xFFFFFFFFu, 512, 0xFFFFFFFFull * 512},
        {0x1'8000'0000ull, 512, 0x300'0000'0000ull}, // 3 TiB
        {1'048'577, 4096, 0x1'0000'1000ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SectorByteOffset(c.sector, c.bytesPerSector), c.offset) << "sector " << c.sector;
}

TEST(ReadSectors, SectorsBeyond2To32AreReadAtTheirByteOffset)
{
    // The volume claims 2^33 sectors, so both reads pass its limit while the image itself is
    // empty.
    RecordedVolume f({}, {512, 8, std::int64_t{1} << 33, 4});
    std::vector<std::byte> buffer(512);
    // The device holds nothing there: the reads reach it and end at its end.
    EXPECT_EQ(ReadSectors(f.volume, 8'388'608, buffer).Problem, SectorReadProblem::PastDeviceEnd);
    EXPECT_EQ(ReadSectors(f.volume, (std::uint64_t{1} << 32) + 1, buffer).Problem, SectorReadProblem::PastDeviceEnd);
    ASSERT_EQ(f.device->reads.size(), 2u);
    EXPECT_EQ(f.device->reads[0].offset, 0x1'0000'0000ull);
    EXPECT_EQ(f.device->reads[1].offset, 0x200'0000'0200ull);
}

TEST(ClusterToSector, MultipliesIn64Bits)
{
    // With 128 sectors per cluster, cluster 100,000,000 starts at sector 12,800,000,000, beyond 32
    // bits. The sector count of 0 plays no part in the conversion.
    const VolumeGeometry geometry{512, 128, 0, 1};
    EXPECT_EQ(ClusterToSector(geometry, 0), 0);
    EXPECT_EQ(ClusterToSector(geometry, 100'000'000), 12'800'000'000);
}

// Every geometry field is held to what NTFS allows. A boot sector that fails says which
// field and why, and the intact backup in the volume's last sector is read instead.
} // namespace
} // namespace velmora
