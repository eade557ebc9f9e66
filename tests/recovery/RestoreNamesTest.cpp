#include "RestoreFixture.h"
#include "ScanRun.h"
#include "SyntheticVolume.h"
#include "recovery/FileListRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <sys/stat.h>

namespace velmora {
namespace {

using test::FolderNames;
using test::ReadWholeFile;
using test::TempFolder;

std::u16string LongName()
{
    return std::u16string(251, u'\u00e9') + u".txt"; // 255 units, 506 bytes of UTF-8
}

// A restore folder with a precious file outside it, and a scan of a volume whose
// deleted files have names no Linux file can have.
struct HostileScene {
    TempFolder temp;
    std::filesystem::path out = temp.Path() / "out";
    std::filesystem::path outside = temp.Path() / "outside";
    std::filesystem::path target = outside / "target.txt";
    test::ScanRun run;
    test::RestoreTestHost host;

    HostileScene()
    {
        std::filesystem::create_directory(out);
        std::filesystem::create_directory(outside);
        test::WriteWholeFile(target.string(), "precious");
        test::SyntheticVolume volume;
        volume.File(40, 5, u"plain.txt", 11)
            .File(41, 5, u"a/b.txt", 12)
            .File(42, 5, u"..", 13)
            .File(43, 5, std::u16string(u"nul\0in.txt", 10), 14)
            .File(44, 5, LongName(), 15)
            .File(45, 5, u"notes.txt", 16)
            .File(46, 5, u".", 17)
            .File(47, 5, u"../../escape", 18);
        run.Find(volume.Device());
    }

    // Every row of the root folder, in list order, going where `folders` says.
    std::vector<RestoreItem> Items(const std::vector<std::u16string>& folders = {}) const
    {
        std::vector<RestoreItem> items;
        const auto rows = FileListRows(run.state.Results, u"C:\\");
        for (std::size_t i = 0; i < rows.size(); ++i)
            items.push_back({u"C:\\", rows[i].Name, static_cast<std::int64_t>(i + 1), folders});
        return items;
    }

    void ExpectOutsideUntouched() const
    {
        EXPECT_EQ(FolderNames(temp.Path()), (std::vector<std::string>{"out", "outside"}));
        EXPECT_EQ(FolderNames(outside), std::vector<std::string>{"target.txt"});
        EXPECT_EQ(ReadWholeFile(target.string()), "precious");
    }
};

TEST(RestoreNames, AHostileNameGetsASubstituteInsideTheFolder)
{
    HostileScene scene;
    ASSERT_EQ(scene.run.result.Check, VolumeCheck::Passed);
    // A link already at one output name points outside.
    std::filesystem::create_symlink(scene.target, scene.out / "notes.txt");

    const auto items = scene.Items();
    ASSERT_EQ(items.size(), 8u);
    const auto result = RestoreFiles(scene.run.state, scene.host, scene.out.string(), items);
    EXPECT_EQ(result.Restored, 8);

    std::map<std::string, std::size_t> expected; // output name -> size
    std::vector<std::string> names{"notes.txt"};  // the link stays
    for (const auto& item : items) {
        const auto size = static_cast<std::size_t>(ParseEntryValue(*scene.run.state.Results.Read(u"C:\\", item.Key))->Size);
        const std::string row = std::to_string(item.RowPosition);
        const std::map<std::u16string, std::string> substitutes{
            {u"plain.txt", "plain.txt"},
            {u"a/b.txt", "Restored file " + row + ".txt"},
            {u"..", "Restored file " + row},
            {std::u16string(u"nul\0in.txt", 10), "Restored file " + row + ".txt"},
            {LongName(), "Restored file " + row + ".txt"},
            {u"notes.txt", "notes (2).txt"},
            {u".", "Restored file " + row},
            {u"../../escape", "Restored file " + row}};
        ASSERT_EQ(substitutes.count(item.Key), 1u) << ToUtf8(item.Key);
        expected[substitutes.at(item.Key)] = size;
        names.push_back(substitutes.at(item.Key));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FolderNames(scene.out), names);
    for (const auto& [name, size] : expected) EXPECT_EQ(ReadWholeFile((scene.out / name).string()), std::string(size, 'x')) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(scene.out / "notes.txt"));
    scene.ExpectOutsideUntouched();
}

TEST(RestoreNames, AHostileFolderGetsASubstituteInsideTheFolder)
{
    struct Case {
        const char* what;
        std::vector<std::u16string> folders;
        std::string lands; // below out/
    };
    const Case cases[] = {
        {"a parent reference", {u"..", u"sub"}, "Restored folder 1/sub"},
        {"a slash", {u"Users", u"a/../../b"}, "Users/Restored folder 2"},
        {"a link to a folder outside", {u"link"}, "Restored folder 1"},
        {"an empty component", {u"", u"x"}, "Restored folder 1/x"},
        {"a plain path", {u"Users", u"Public"}, "Users/Public"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostileScene scene;
        std::filesystem::create_directory_symlink(scene.outside, scene.out / "link");
        auto items = scene.Items(c.folders);
        items.resize(1); // plain.txt
        ASSERT_EQ(items[0].Key, u"plain.txt");

        const auto result = RestoreFiles(scene.run.state, scene.host, scene.out.string(), items);
        EXPECT_EQ(result.Restored, 1);
        EXPECT_EQ(ReadWholeFile((scene.out / c.lands / "plain.txt").string()), std::string(11, 'x'));
        scene.ExpectOutsideUntouched();
    }
}

// Whatever sits at the output name is left alone; the output takes the next free name.
TEST(RestoreNames, SomethingElseAtTheOutputNameIsLeftAlone)
{
    struct Case {
        const char* what;
        std::function<void(const HostileScene&)> place;
    };
    const Case cases[] = {
        {"a FIFO, which must not be waited on",
         [](const HostileScene& s) { ASSERT_EQ(::mkfifo((s.out / "plain.txt").c_str(), 0644), 0); }},
        {"a hard link to a file outside",
         [](const HostileScene& s) { std::filesystem::create_hard_link(s.target, s.out / "plain.txt"); }},
        {"a folder", [](const HostileScene& s) { std::filesystem::create_directory(s.out / "plain.txt"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostileScene scene;
        c.place(scene);
        auto items = scene.Items();
        items.resize(1);
        const auto result = RestoreFiles(scene.run.state, scene.host, scene.out.string(), items);
        EXPECT_EQ(result.Restored, 1);
        EXPECT_EQ(ReadWholeFile((scene.out / "plain (2).txt").string()), std::string(11, 'x'));
        EXPECT_EQ(ReadWholeFile(scene.target.string()), "precious");
    }
}

} // namespace
} // namespace velmora
