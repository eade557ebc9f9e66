#include "platform/FileVolumeDevice.h"

#include "volume/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

class FileVolumeDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("velmora-device-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        image = (dir / "volume.img").string();
        std::ofstream out(image, std::ios::binary);
        for (int i = 0; i < 1024; ++i) out.put(static_cast<char>(i & 0xFF));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::string image;
};

TEST_F(FileVolumeDeviceTest, ReadsAtAnOffsetAndSaysWhereTheImageEnds)
{
    FileVolumeDevice device(image);
    EXPECT_TRUE(device.Exists());
    std::vector<std::byte> buffer(512, std::byte{0x11});
    const DeviceRead read = device.ReadAt(768, buffer);
    EXPECT_EQ(read.Stop, DeviceReadStop::EndOfDevice);
    EXPECT_EQ(read.Bytes, 256u);
    EXPECT_EQ(buffer[0], std::byte{0}); // byte 768 holds 768 & 0xFF
    EXPECT_EQ(buffer[255], std::byte{0xFF});
    EXPECT_EQ(buffer[256], std::byte{0}); // past the end: zeros, never what was there before

    EXPECT_EQ(device.ReadAt(256, std::span(buffer).first(256)).Stop, DeviceReadStop::None);
}

// A search of a whole disk image skips its holes; where the file system cannot say, every
// byte may hold data. Byte ranges of a partition see the same holes from their own start.
TEST_F(FileVolumeDeviceTest, TellsWhereASparseImageHoldsDataAgain)
{
    const std::string sparse = (dir / "sparse.img").string();
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    constexpr off_t dataAt = off_t{64} << 20;
    const char data[4096] = {1};
    ASSERT_EQ(::pwrite(fd, data, sizeof data, dataAt), static_cast<ssize_t>(sizeof data));
    ASSERT_EQ(::ftruncate(fd, dataAt * 2), 0);
    ::close(fd);

    FileVolumeDevice device(sparse);
    const std::uint64_t next = device.NextDataAt(0);
    // A file system without hole support reports data everywhere; one with it the 64 MiB.
    EXPECT_TRUE(next == 0 || next == static_cast<std::uint64_t>(dataAt)) << next;
    EXPECT_EQ(device.NextDataAt(static_cast<std::uint64_t>(dataAt) + 10), static_cast<std::uint64_t>(dataAt) + 10);
    if (next != 0) {
        // Past the last data only the end is left: a read there says the image has ended.
        EXPECT_EQ(device.NextDataAt(static_cast<std::uint64_t>(dataAt) + 8192), static_cast<std::uint64_t>(dataAt) * 2);
        EXPECT_EQ(device.NextDataAt(static_cast<std::uint64_t>(dataAt) * 3), static_cast<std::uint64_t>(dataAt) * 3);
    }
    EXPECT_EQ(FileVolumeDevice((dir / "absent.img").string()).NextDataAt(5), 5u);
}

TEST_F(FileVolumeDeviceTest, MissingOrUnreadableVolumeFails)
{
    FileVolumeDevice missing((dir / "absent.img").string());
    EXPECT_FALSE(missing.Exists());
    std::vector<std::byte> buffer(512);
    EXPECT_FALSE(missing.ReadAt(0, buffer));

    FileVolumeDevice folder(dir.string());
    EXPECT_TRUE(folder.Exists());
    EXPECT_FALSE(folder.ReadAt(0, buffer)) << "a folder cannot be read as a volume";
}

// A descriptor handed over (as udisks2 does for a disk this user may not open) is what the
// device reads through, for as long as the device lives; the path is not opened again.
TEST_F(FileVolumeDeviceTest, ReadsThroughAHandedOverDescriptor)
{
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string gone = (dir / "gone.img").string();
    std::filesystem::rename(image, gone);
    auto device = std::make_shared<FileVolumeDevice>(image, fd);
    const auto copy = std::make_shared<FileVolumeDevice>(*device); // shares the descriptor
    device.reset();
    std::vector<std::byte> buffer(256);
    ASSERT_TRUE(copy->ReadAt(256, buffer));
    EXPECT_EQ(buffer[1], std::byte{1});
    EXPECT_EQ(buffer[255], std::byte{0xFF});
    EXPECT_FALSE(FileVolumeDevice(image).ReadAt(256, buffer)) << "the path alone no longer opens";
}

TEST_F(FileVolumeDeviceTest, NeverChangesTheVolume)
{
    struct stat before {};
    ASSERT_EQ(::stat(image.c_str(), &before), 0);
    ::chmod(image.c_str(), 0444);
    FileVolumeDevice device(image);
    std::vector<std::byte> buffer(1024);
    EXPECT_TRUE(device.ReadAt(0, buffer)) << "a read-only image must be readable";
    struct stat after {};
    ASSERT_EQ(::stat(image.c_str(), &after), 0);
    EXPECT_EQ(before.st_size, after.st_size);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

// A large image read into a page buffer (the loaded MFT is one) is mapped, not copied:
// the buffer must still behave exactly like a read, whatever later happens to the file.
class MappedReadTest : public FileVolumeDeviceTest {
protected:
    static constexpr std::size_t ImageBytes = PageBufferMinimum + 64 * 1024;

    void SetUp() override
    {
        FileVolumeDeviceTest::SetUp();
        std::ofstream out(image, std::ios::binary | std::ios::trunc);
        for (std::size_t i = 0; i < ImageBytes; i += 4) {
            const auto word = static_cast<std::uint32_t>(i);
            out.write(reinterpret_cast<const char*>(&word), 4);
        }
    }

    static std::uint32_t WordAt(const ByteBuffer& buffer, std::size_t at)
    {
        std::uint32_t word;
        std::memcpy(&word, buffer.data() + at, 4);
        return word;
    }

    bool ImageIsMapped() const
    {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.size() >= image.size() && line.compare(line.size() - image.size(), image.size(), image) == 0) return true;
        return false;
    }

    std::string ImageBytesNow() const
    {
        std::ifstream in(image, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(MappedReadTest, GivesTheFilesBytesAndWritesStayInMemory)
{
    const std::string before = ImageBytesNow();
    FileVolumeDevice device(image);
    ByteBuffer buffer(PageBufferMinimum);
    ASSERT_TRUE(device.ReadAt(65536, buffer));
    EXPECT_TRUE(ImageIsMapped());
    for (std::size_t at : {std::size_t{0}, std::size_t{4096}, PageBufferMinimum - 4})
        EXPECT_EQ(WordAt(buffer, at), 65536 + at) << "at " << at;

    std::fill(buffer.begin(), buffer.begin() + 8192, std::byte{0x5A});
    EXPECT_EQ(buffer[8191], std::byte{0x5A});
    EXPECT_EQ(WordAt(buffer, 8192), 65536u + 8192);
    EXPECT_TRUE(ImageBytesNow() == before) << "the image must never change";
}

TEST_F(MappedReadTest, RangesThatCannotBeMappedAreReadAsBefore)
{
    FileVolumeDevice device(image);
    struct Case {
        const char* what;
        std::uint64_t offset;
        std::size_t skip; // bytes of the buffer before the range read
    };
    const Case cases[] = {
        {"an offset off a page boundary", 512, 0},
        {"a range reaching past the end of the image", 131072, 0},
        {"a range starting off a page of the buffer", 4096, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteBuffer buffer(PageBufferMinimum, std::byte{0x11});
        const auto range = std::span(buffer).subspan(c.skip, PageBufferMinimum - c.skip - c.skip);
        const DeviceRead read = device.ReadAt(c.offset, range);
        EXPECT_EQ(WordAt(buffer, c.skip), c.offset);
        const std::size_t inImage = std::min<std::uint64_t>(range.size(), ImageBytes - c.offset);
        EXPECT_EQ(read.Bytes, inImage);
        EXPECT_EQ(read.Stop, inImage < range.size() ? DeviceReadStop::EndOfDevice : DeviceReadStop::None);
        EXPECT_EQ(WordAt(buffer, c.skip + inImage - 4), c.offset + inImage - 4);
        if (inImage < range.size()) {
            EXPECT_EQ(range.back(), std::byte{0}) << "past the end reads as zeros";
        }
        if (c.skip > 0) {
            EXPECT_EQ(buffer[c.skip - 1], std::byte{0x11}) << "nothing before the range changes";
        }
    }
}

TEST_F(MappedReadTest, AnImageThatShrinksAfterwardsReadsAsZerosNotACrash)
{
    FileVolumeDevice device(image);
    ByteBuffer buffer(PageBufferMinimum);
    ASSERT_TRUE(device.ReadAt(0, buffer));
    ASSERT_EQ(::truncate(image.c_str(), 8192), 0);

    EXPECT_TRUE(LostPagesIn(buffer).empty()) << "nothing is lost before it is read";
    EXPECT_EQ(WordAt(buffer, 4096), 4096u) << "what is still in the image reads as before";
    EXPECT_EQ(WordAt(buffer, 65536), 0u);
    EXPECT_EQ(WordAt(buffer, 65536 + 4096), 0u);
    EXPECT_EQ(WordAt(buffer, PageBufferMinimum - 4), 0u);
    buffer[65536] = std::byte{7};
    EXPECT_EQ(buffer[65536], std::byte{7}) << "the buffer stays writable";

    // The pages that read as zeros are named, so that nobody takes them for bytes read.
    EXPECT_EQ(LostPagesIn(buffer),
              (std::vector<LostBytes>{{65536, 65536 + 8192}, {PageBufferMinimum - 4096, PageBufferMinimum}}));
    EXPECT_EQ(LostPagesIn(std::span(buffer).subspan(65536 + 4096, 8192)), (std::vector<LostBytes>{{0, 4096}}));
    EXPECT_TRUE(LostPagesIn(std::span(buffer).first(65536)).empty());
}

} // namespace
} // namespace velmora
