/*
 * Checks that MountPointOf finds where a volume is mounted, given the text of a mountinfo table
 * and a sysfs block folder. The fixture creates an image and a loop3 device whose backing_file
 * names it. A mount can thus be found through the image's own path or through the loop device
 * behind it.
 */
#include "platform/MountPoint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

namespace fs = std::filesystem;

class MountPointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("velmora-mounts-" + std::to_string(::getpid()));
        fs::create_directories(root / "sys/block/loop3/loop");
        image = (root / "disk image.img").string();
        std::ofstream(image) << "x";
        std::ofstream(root / "sys/block/loop3/loop/backing_file") << image << "\n";
        std::ofstream(root / "sys/block/loop3/dev") << "7:3\n";
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    std::string image;
};

TEST_F(MountPointTest, FindsTheMountOfAVolume)
{
    const std::string unrelated = "22 1 0:21 / /proc rw,nosuid - proc proc rw\n";
    std::string escapedImage = image; // the kernel writes a blank as \040
    // Relies on the image name having a blank: without one, find returns npos and replace throws.
    escapedImage.replace(escapedImage.find(' '), 1, "\\040");
    struct Case {
        const char* name;
        std::string mountinfo;
        std::optional<std::string> mountPoint;
    };
    // The unrelated mount comes first in each table, so the search must go past it. In the last
    // case 0:50 does not match the 7:3 of loop3, which leaves the name /dev/loop3 as the only link
    // to the image.
    const Case cases[] = {
        {"not mounted", unrelated, std::nullopt},
        {"an ntfs-3g mount of the image itself, with a blank in its path",
         unrelated + "36 25 0:45 / /mnt/my\\040disk rw,relatime shared:1 - fuseblk " + escapedImage + " rw\n",
         "/mnt/my disk"},
        {"the loop device that the image backs, by device number",
         unrelated + "37 25 7:3 / /media/usb rw - ntfs3 /dev/loop3 rw\n", "/media/usb"},
        {"the loop device by its name", unrelated + "38 25 0:50 / /media/fuse rw - fuseblk /dev/loop3 rw\n",
         "/media/fuse"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MountPointOf(image, c.mountinfo, (root / "sys/block").string()), c.mountPoint) << c.name;
}

} // namespace
} // namespace velmora
