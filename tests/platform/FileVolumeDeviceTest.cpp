#include "platform/FileVolumeDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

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

TEST_F(FileVolumeDeviceTest, ReadsAtAnOffsetAndLeavesThePastTheEndPartAlone)
{
    FileVolumeDevice device(image);
    EXPECT_TRUE(device.Exists());
    std::vector<std::byte> buffer(512, std::byte{0});
    ASSERT_TRUE(device.ReadAt(768, buffer));
    EXPECT_EQ(buffer[0], std::byte{0});   // byte 768 holds 768 & 0xFF
    EXPECT_EQ(buffer[255], std::byte{0xFF});
    EXPECT_EQ(buffer[256], std::byte{0}); // past the end: untouched (the caller zeroed it)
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

} // namespace
} // namespace velmora
