#include "volume/SectorReader.h"

#include "FakeDevices.h"
#include "RecordBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

using test::PutLE;
using test::RecordingDevice;

bool AllZero(std::span<const std::byte> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

struct BootFields {
    std::uint64_t bytesPerSector = 512;
    std::uint64_t sectorsPerCluster = 8;
    std::uint64_t totalSectors = 32767;
    std::uint64_t mftCluster = 4;
};

std::vector<std::byte> BootSector(const BootFields& fields, std::size_t size = 512)
{
    std::vector<std::byte> sector(size);
    const char oem[] = "\xEB\x52\x90NTFS    ";
    std::memcpy(sector.data(), oem, 11);
    PutLE(sector, 0x0B, fields.bytesPerSector, 2);
    PutLE(sector, 0x0D, fields.sectorsPerCluster, 1);
    PutLE(sector, 0x28, fields.totalSectors, 8);
    PutLE(sector, 0x30, fields.mftCluster, 8);
    sector[510] = std::byte{0x55};
    sector[511] = std::byte{0xAA};
    return sector;
}

struct Fixture {
    std::shared_ptr<RecordingDevice> device;
    Volume volume;

    explicit Fixture(std::vector<std::byte> bytes, VolumeGeometry geometry = {512, 8, 100, 4})
        : device(std::make_shared<RecordingDevice>(std::move(bytes)))
    {
        volume.DriveName = "C:";
        volume.Device = device;
        volume.Geometry = geometry;
    }
};

TEST(ReadSectors, ReadsUpToTotalSectorsAndRefusesBeyondWithoutOpening)
{
    std::vector<std::byte> image(512 * 102, std::byte{0xAB});
    Fixture f(image);

    std::vector<std::byte> buffer(512, std::byte{0x11});
    EXPECT_TRUE(ReadSectors(f.volume, 100, buffer));
    EXPECT_EQ(buffer[0], std::byte{0xAB});
    ASSERT_EQ(f.device->reads.size(), 1u);
    EXPECT_EQ(f.device->reads[0].offset, 100u * 512);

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
    const Case cases[] = {
        {"device error", 1024, true},
        {"partial sector count", 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(std::vector<std::byte>(512 * 10, std::byte{0x5A}));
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
    Fixture f(std::vector<std::byte>(512 * 3, std::byte{0x77}));
    std::vector<std::byte> buffer(512 * 2, std::byte{0xEE});
    const SectorRead read = ReadSectors(f.volume, 2, buffer);
    EXPECT_EQ(read.Problem, SectorReadProblem::PastDeviceEnd);
    EXPECT_EQ(read.At, 512u * 3);
    EXPECT_EQ(buffer[511], std::byte{0x77});
    EXPECT_TRUE(AllZero(std::span(buffer).subspan(512)));
}

TEST(ReadSectors, NegativeTotalSectorsRefusesEveryRead)
{
    Fixture f(std::vector<std::byte>(4096), {512, 8, INT32_MIN, 4});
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
    Fixture f({}, {512, 8, std::int64_t{1} << 33, 4});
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
    const VolumeGeometry geometry{512, 128, 0, 1};
    EXPECT_EQ(ClusterToSector(geometry, 0), 0);
    EXPECT_EQ(ClusterToSector(geometry, 100'000'000), 12'800'000'000);
}

TEST(ReadBootSector, DecodesOrRefusesTheGeometryAndSaysWhy)
{
    using enum BootSectorProblem;
    struct Case {
        const char* name;
        BootFields fields;
        BootSectorProblem problem;
        std::uint64_t at; // the offending field's offset in the boot sector
        VolumeGeometry expected;
    };
    const Case cases[] = {
        {"ordinary volume", {}, None, 0, {512, 8, 32767, 4}},
        {"4096-byte sectors", {4096, 1, 8191, 6}, None, 0, {4096, 1, 8191, 6}},
        {"64 KiB clusters", {512, 128, 65535, 2}, None, 0, {512, 128, 65535, 2}},
        {"256 bytes per sector", {256, 8, 32767, 4}, SectorTooSmall, 0x0B, {512, 0, 0, 0}},
        {"MFT cluster 0", {512, 8, 32767, 0}, NoMFTCluster, 0x30, {512, 0, 0, 0}},
        {"no sectors per cluster", {512, 0, 32767, 4}, NoSectorsPerCluster, 0x0D, {512, 0, 0, 0}},
        {"128 sectors per cluster is a count", {512, 0x80, 65535, 2}, None, 0, {512, 128, 65535, 2}},
        {"0xF4 is 2^12 sectors: 2 MiB clusters", {512, 0xF4, 1 << 20, 2}, None, 0, {512, 4096, 1 << 20, 2}},
        {"0xF7 with 4 KiB sectors: 2 MiB clusters", {4096, 0xF7, 1 << 20, 2}, None, 0, {4096, 512, 1 << 20, 2}},
        {"0xF3 would be 4 MiB clusters", {512, 0xF3, 1 << 20, 2}, ClusterTooLarge, 0x0D, {512, 0, 0, 0}},
        {"0x81 would be 2^127 sectors", {512, 0x81, 1 << 20, 2}, NoSectorsPerCluster, 0x0D, {512, 0, 0, 0}},
        {"total sectors 2^31", {512, 8, 0x80000000, 4}, None, 0, {512, 8, 0x80000000, 4}},
        {"total sectors above 2^32: 3 TiB", {512, 8, 0x180000000, 4}, None, 0, {512, 8, 0x180000000, 4}},
        {"MFT cluster above 2^32", {512, 8, 0x800000000, 0x100000004}, None, 0, {512, 8, 0x800000000, 0x100000004}},
        {"total sectors 2^63 is damage", {512, 8, 0x8000000000000000, 4}, VolumeTooLarge, 0x28, {512, 0, 0, 0}},
        {"a byte count past 2^63 is damage", {512, 8, 0x0100000000000000, 4}, VolumeTooLarge, 0x28, {512, 0, 0, 0}},
        {"MFT cluster 2^63 is damage", {512, 8, 32767, 0x8000000000000000}, MFTClusterTooLarge, 0x30, {512, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(BootSector(c.fields, 4096), {999, 99, 99, 99});
        const BootSectorRead read = ReadBootSector(f.volume);
        EXPECT_EQ(read.Problem, c.problem);
        EXPECT_EQ(read.At, c.at);
        EXPECT_EQ(f.volume.Problem, read ? VolumeProblem::None : VolumeProblem::BootSectorDamaged);
        EXPECT_EQ(f.volume.Geometry.BytesPerSector, c.expected.BytesPerSector);
        EXPECT_EQ(f.volume.Geometry.SectorsPerCluster, c.expected.SectorsPerCluster);
        EXPECT_EQ(f.volume.Geometry.TotalSectors, c.expected.TotalSectors);
        EXPECT_EQ(f.volume.Geometry.MFTCluster, c.expected.MFTCluster);
    }
}

TEST(ReadBootSector, TriesEveryReadSizeUpTo4096)
{
    Fixture f(BootSector({4096, 1, 8191, 6}, 4096));
    f.device->refuse = [](std::uint64_t, std::size_t size) { return size < 4096; };
    EXPECT_TRUE(ReadBootSector(f.volume));
    EXPECT_EQ(f.volume.Geometry.BytesPerSector, 4096);
    ASSERT_EQ(f.device->reads.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(f.device->reads[k].size, 512 * (k + 1));
}

TEST(ReadBootSector, UnreadableVolumeFailsAfterEightAttempts)
{
    Fixture f(BootSector({}));
    f.device->refuse = [](std::uint64_t, std::size_t) { return true; };
    EXPECT_EQ(ReadBootSector(f.volume).Problem, BootSectorProblem::Unreadable);
    EXPECT_EQ(f.device->reads.size(), 8u);
    EXPECT_EQ(f.volume.Geometry.BytesPerSector, 4096);
}

// NTFS keeps a copy of the boot sector in the volume's last sector.
TEST(ReadBootSector, ADamagedBootSectorIsReadFromItsBackup)
{
    struct Case {
        const char* name;
        std::int32_t sectorBytes;
        bool knownSize;
        bool backupIntact;
        bool usable;
    };
    const Case cases[] = {
        {"backup in the last 512-byte sector", 512, true, true, true},
        {"backup in the last 4096-byte sector", 4096, true, true, true},
        {"device size unknown", 512, false, true, false},
        {"backup damaged as well", 512, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BootFields fields{static_cast<std::uint64_t>(c.sectorBytes), 8, 63, 4};
        std::vector<std::byte> image(static_cast<std::size_t>(c.sectorBytes) * 64);
        auto backup = BootSector(fields, static_cast<std::size_t>(c.sectorBytes));
        if (!c.backupIntact) backup[0x0D] = std::byte{0};
        std::copy(backup.begin(), backup.end(), image.end() - c.sectorBytes);
        image[3] = std::byte{'X'}; // sector 0: no geometry at all
        Fixture f(image);
        if (c.knownSize) f.volume.DeviceBytes = image.size();
        EXPECT_EQ(static_cast<bool>(ReadBootSector(f.volume)), c.usable);
        EXPECT_EQ(f.volume.UsedBackupBootSector, c.usable);
        EXPECT_EQ(f.volume.Problem, c.usable ? VolumeProblem::None : VolumeProblem::BootSectorDamaged);
        if (c.usable) {
            EXPECT_EQ(f.volume.Geometry.BytesPerSector, c.sectorBytes);
            EXPECT_EQ(f.volume.Geometry.TotalSectors, 63);
            EXPECT_EQ(f.volume.Geometry.MFTCluster, 4);
        }
    }
}

} // namespace
} // namespace velmora
