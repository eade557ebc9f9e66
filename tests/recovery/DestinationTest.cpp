#include "RestoreFixture.h"
#include "recovery/Destination.h"
#include "recovery/RestoreItems.h"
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

// A folder with its subfolders takes in every listed file of the folder and of the
// folders beneath it, letter case aside, and no folder whose name merely starts alike;
// each file keeps its folders below the drive and its own record, versions included.
TEST(FolderRestoreItems, AreTheFilesOfTheFolderAndEveryFolderBeneathIt)
{
    ResultStore results;
    results.Write(u"C:\\", u"top.txt", "1024#1#");
    results.Write(u"C:\\Docs\\", u"a.txt", "2048#2#");
    results.Write(u"C:\\Docs\\", u"version.txt", "3072#3#");
    results.Append(u"C:\\Docs\\", u"version.txt", "4096#4#");
    results.Write(u"C:\\Docs\\", u"gone.txt", "");
    results.Write(u"C:\\Docs2\\", u"beside.txt", "5120#5#");
    results.Write(u"C:\\DOCS\\Old\\", u"deep.txt", "6144#6#");
    results.Write(u"C:\\Folder 1\\", u"lost.txt", "7168#7#");
    results.Write(u"C:\\Emptied\\", u"gone too.txt", "");

    struct Case {
        std::u16string folder;
        std::vector<std::pair<std::u16string, std::int64_t>> files; // name, record offset
    };
    const Case cases[] = {
        {u"C:\\Docs\\", {{u"a.txt", 2048}, {u"version.txt", 3072}, {u"version.txt", 4096}, {u"deep.txt", 6144}}},
        {u"c:\\docs\\old\\", {{u"deep.txt", 6144}}},
        {u"C:\\", {{u"top.txt", 1024}, {u"a.txt", 2048}, {u"version.txt", 3072}, {u"version.txt", 4096},
                   {u"beside.txt", 5120}, {u"deep.txt", 6144}, {u"lost.txt", 7168}}},
        {u"C:\\Nothing\\", {}},
        {u"C:\\Emptied\\", {}}, // a section whose only line holds no file
        {u"C:\\Docs", {}}, // not a section: it ends in no backslash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.folder));
        const std::vector<RestoreItem> items = FolderRestoreItems(results, c.folder, u"C:");
        // The folder tree's menu offers the command exactly when it would write something.
        EXPECT_EQ(FolderHasRestoreItems(results, c.folder), !c.files.empty());
        ASSERT_EQ(items.size(), c.files.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].Name, c.files[i].first);
            EXPECT_EQ(items[i].RecordOffset, c.files[i].second);
            EXPECT_EQ(items[i].RowPosition, static_cast<std::int64_t>(i));
            EXPECT_EQ(items[i].SubFolders, SectionFolders(items[i].Folder, u"C:"));
        }
    }
    const std::vector<RestoreItem> deep = FolderRestoreItems(results, u"C:\\Docs\\Old\\", u"C:");
    ASSERT_EQ(deep.size(), 1u);
    EXPECT_EQ(deep[0].SubFolders, (std::vector<std::u16string>{u"DOCS", u"Old"})) << "the folders as the scan named them";
}

// A restore's list keeps each file's folder, name, record and position as given, and
// places it as the layout says: flat, or in the folders below the drive of its own folder,
// also when the files of one folder do not all come together.
TEST(RestoreItemList, EachFileKeepsWhatItWasChosenAsAndGoesWhereTheLayoutSays)
{
    struct Added {
        std::u16string folder;
        std::u16string name;
        std::int64_t recordOffset;
        std::int64_t position;
    };
    const std::vector<Added> added = {
        {u"C:\\Docs\\", u"a.txt", 2048, 7},
        {u"C:\\Docs\\", u"a.txt", 4096, 3}, // a second version of the name
        {u"C:\\Docs\\Old\\", u"b.txt", 6144, 0},
        {u"C:\\Folder 1\\", u"lost.txt", 7168, 0},
        {u"C:\\Docs\\", u"c.txt", 8192, 12}, // its folder again, after others
        {u"C:\\", u"top.txt", 1024, 1},
    };
    const struct {
        RestoreLayout layout;
        std::vector<std::vector<std::u16string>> subFolders; // of each item
    } cases[] = {
        {RestoreLayout::Flat, {{}, {}, {}, {}, {}, {}}},
        {RestoreLayout::KeepFolders,
         {{u"Docs"}, {u"Docs"}, {u"Docs", u"Old"}, {u"Folder 1"}, {u"Docs"}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout == RestoreLayout::Flat ? "flat" : "keeping folders");
        RestoreItemList list(u"C:", c.layout);
        for (const Added& file : added) list.Add(file.folder, file.name, file.recordOffset, file.position);
        EXPECT_EQ(list.Size(), added.size());
        const std::vector<RestoreItem> items = list.Take();
        ASSERT_EQ(items.size(), added.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(ToUtf8(items[i].Folder + items[i].Name));
            EXPECT_EQ(items[i].Folder, added[i].folder);
            EXPECT_EQ(items[i].Name, added[i].name);
            EXPECT_EQ(items[i].RecordOffset, added[i].recordOffset);
            EXPECT_EQ(items[i].RowPosition, added[i].position);
            EXPECT_EQ(items[i].SubFolders, c.subFolders[i]);
        }
    }
}

} // namespace
} // namespace velmora
