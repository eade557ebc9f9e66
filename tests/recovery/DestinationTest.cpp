#include "RestoreFixture.h"
#include "recovery/Destination.h"
#include "recovery/SectionFolders.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora {
namespace {

// A folder below the volume's mount point, by any path that leads there, is refused with
// the reason; a folder beside it, or any folder of an unmounted image, is taken.
TEST(Destination, AFolderOnTheScannedVolumeIsRefused)
{
    test::TempFolder root;
    const std::string mounted = root / "mnt";
    std::filesystem::create_directories(mounted + "/Users/Recovered");
    std::filesystem::create_directories(root / "mnt-other");
    std::filesystem::create_directory_symlink(mounted + "/Users", root / "shortcut");
    const std::string image = root / "volume.img";
    test::WriteWholeFile(image, std::string(512, '\0'));

    struct Case {
        const char* what;
        std::string folder;
        std::optional<std::string> mountPoint;
        std::optional<std::string> problem;
    };
    const std::string real = std::filesystem::canonical(mounted).string();
    const Case cases[] = {
        {"the mount point", mounted, mounted, "the folder " + real + " lies on the volume being recovered (mounted at " + real + ")"},
        {"below it", mounted + "/Users/Recovered", mounted,
         "the folder " + real + "/Users/Recovered lies on the volume being recovered (mounted at " + real + ")"},
        {"through a link", root / "shortcut", mounted,
         "the folder " + real + "/Users lies on the volume being recovered (mounted at " + real + ")"},
        {"a name that only starts alike", root / "mnt-other", mounted, std::nullopt},
        {"beside the image", root.Path().string(), std::nullopt, std::nullopt},
        {"a missing folder", root / "gone", std::nullopt, "the folder " + (root / "gone") + " does not exist"},
    };
    for (const Case& c : cases) EXPECT_EQ(DestinationProblem(c.folder, image, c.mountPoint), c.problem) << c.what;
}

TEST(SectionFolders, AreTheFoldersBelowTheDrive)
{
    struct Case {
        std::u16string section;
        std::vector<std::u16string> folders;
    };
    const Case cases[] = {
        {u"C:\\", {}},
        {u"C:\\Users\\Public\\", {u"Users", u"Public"}},
        {u"C:\\Folder 3\\old\\", {u"Folder 3", u"old"}},
        {u"C:\\a\\\\b\\", {u"a", u"b"}},
        {u"D:\\other drive\\", {u"D:", u"other drive"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SectionFolders(c.section, u"C:"), c.folders) << ToUtf8(c.section);
}

} // namespace
} // namespace velmora
