/*
 * Checks how RestoreFiles names its output when a deleted file's name, or a folder it should go
 * into, is unusable or already taken. Each scenario builds a fresh HostileScene, which scans a
 * synthetic volume and sets up an output folder beside a file that must not change. The test then
 * usually puts obstacles in the output folder, turns scanned rows into restore items, restores
 * them and compares names and bytes on disk with a table. The synthetic files differ in length, so
 * content that lands under the wrong name shows.
 */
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

// NTFS counts a name in UTF-16 units and allows 255, so this one is legal on the volume. Linux
// file systems usually allow 255 bytes, and each accented letter takes two of them, so the same
// name is too long for the output folder.
std::u16string LongName()
{
    return std::u16string(251, u'\u00e9') + u".txt"; // 255 units, 506 bytes of UTF-8
}

// A restore folder with a precious file outside it, and a scan of a volume whose
// deleted files have names no Linux file can have.
struct HostileScene {
    // Must stay the first member: the paths below are initialised from it in declaration order. It
    // is also destroyed last, so the folder goes away only after the scan and the host are gone.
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
        // Record 5 is the root directory on NTFS, so all eight files are listed under C:\. A slash
        // is just another character of the name here; only a path built from it would lead
        // elsewhere. The name with a zero in it needs its length of 10, since a string built from
        // the pointer alone would end after "nul".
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
        // Row positions count from 1, and substitute file names carry them: the file in the third
        // row becomes "Restored file 3".
        for (std::size_t i = 0; i < rows.size(); ++i)
            items.push_back({u"C:\\", rows[i].Name, static_cast<std::int64_t>(i + 1), folders});
        return items;
    }

    // A file written one level above out shows as a third name in temp, one written through a
    // folder link shows in outside, and a write through a file link changes the target's text.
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
    // The expected names are worked out per item because a substitute depends on the row the list
    // gave the file, not on the order of creation above. A usable extension is kept: a/b.txt in
    // row 3 would become "Restored file 3.txt". In ../../escape a slash follows the last dot, so
    // nothing there can serve as an extension.
    for (const auto& item : items) {
        const auto size = static_cast<std::size_t>(ParseEntryValue(*scene.run.state.Results.Read(u"C:\\", item.Name))->Size);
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
        // Stops with the offending name if the list holds one the table lacks; at() below would
        // throw instead.
        ASSERT_EQ(substitutes.count(item.Name), 1u) << ToUtf8(item.Name);
        expected[substitutes.at(item.Name)] = size;
        names.push_back(substitutes.at(item.Name));
    }
    // FolderNames returns sorted names, so the expected ones must be sorted too. Comparing whole
    // lists also catches a stray extra file.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FolderNames(scene.out), names);
    for (const auto& [name, size] : expected) EXPECT_EQ(ReadWholeFile((scene.out / name).string()), std::string(size, 'x')) << name;
    // Looks at the link itself without following it, so a link replaced by a regular file fails
    // here.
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
    // The number in a substitute is the folder's position in the path, from 1. In Users, a/../../b
    // the second component is unusable, so it becomes "Restored folder 2" while Users stays.
    // Usable components below a substitute, such as sub, keep their names.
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
        // Present in every case, though only one asks for it. A restore that followed it would put
        // plain.txt into outside.
        std::filesystem::create_directory_symlink(scene.outside, scene.out / "link");
        auto items = scene.Items(c.folders);
        // Keeps the first row only. The assertion after it matters because the content expected
        // below is that of the 11-byte plain.txt.
        items.resize(1); // plain.txt
        ASSERT_EQ(items[0].Name, u"plain.txt");

        const auto result = RestoreFiles(scene.run.state, scene.host, scene.out.string(), items);
        EXPECT_EQ(result.Restored, 1);
        EXPECT_EQ(ReadWholeFile((scene.out / c.lands / "plain.txt").string()), std::string(11, 'x'));
        scene.ExpectOutsideUntouched();
    }
}

// The files below `folder`, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const std::filesystem::path& folder)
{
    // Paths are sorted as plain strings, and a space comes before a slash: "Restored folder 1
    // (2)/notes.txt" precedes "Restored folder 1/plain.txt". Tables compared with this result must
    // be written in that order.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Each folder whose name cannot be used gets a substitute of its own, a new one, which it
// keeps for the whole restore: two such folders are never merged into one.
TEST(RestoreNames, EachFolderWhoseNameIsTakenGetsItsOwnSubstitute)
{
    struct Placed {
        std::u16string key; // plain.txt or notes.txt
        std::vector<std::u16string> folders;
    };
    struct Case {
        const char* what;
        std::vector<std::string> filesBefore; // below out/, with their folders
        // Restored in this order, which decides which folder gets the unnumbered substitute and
        // which gets "(2)".
        std::vector<Placed> items;
        std::vector<std::string> restored; // below out/, with what was there before
    };
    // In the first case both folders stand at position 1 and both names belong to files. Docs
    // comes first and gets "Restored folder 1"; Pics finds that taken and gets "Restored folder 1
    // (2)". Under different parents there is no clash: A/Docs and B/Docs each become "Restored
    // folder 2" within their own parent.
    const Case cases[] = {
        {"two folders whose names are taken by files",
         {"Docs", "Pics"},
         {{u"plain.txt", {u"Docs"}}, {u"notes.txt", {u"Pics"}}},
         {"Docs", "Pics", "Restored folder 1 (2)/notes.txt", "Restored folder 1/plain.txt"}},
        {"one folder met again after another and below itself",
         {"Docs", "Pics"},
         {{u"plain.txt", {u"Docs"}}, {u"notes.txt", {u"Pics"}}, {u"plain.txt", {u"Docs", u"sub"}}, {u"notes.txt", {u"Docs"}}},
         {"Docs", "Pics", "Restored folder 1 (2)/notes.txt", "Restored folder 1/notes.txt", "Restored folder 1/plain.txt",
          "Restored folder 1/sub/plain.txt"}},
        {"a substitute of an earlier restore is left to its folder",
         {"Docs", "Restored folder 1/old.txt"},
         {{u"plain.txt", {u"Docs"}}},
         {"Docs", "Restored folder 1 (2)/plain.txt", "Restored folder 1/old.txt"}},
        {"two names no folder can have",
         {},
         {{u"plain.txt", {u".."}}, {u"notes.txt", {u"a/b"}}, {u"notes.txt", {u".."}}},
         {"Restored folder 1 (2)/notes.txt", "Restored folder 1/notes.txt", "Restored folder 1/plain.txt"}},
        {"the same name taken below two folders",
         {"A/Docs", "B/Docs"},
         {{u"plain.txt", {u"A", u"Docs"}}, {u"notes.txt", {u"B", u"Docs"}}},
         {"A/Docs", "A/Restored folder 2/plain.txt", "B/Docs", "B/Restored folder 2/notes.txt"}},
        {"siblings, a parent, a deeper folder and the root in turn",
         {},
         {{u"plain.txt", {u"A", u"B"}}, {u"notes.txt", {u"A", u"C"}}, {u"plain.txt", {u"A"}},
          {u"notes.txt", {u"A", u"B", u"D"}}, {u"plain.txt", {}}, {u"notes.txt", {u"A", u"B"}}},
         {"A/B/D/notes.txt", "A/B/notes.txt", "A/B/plain.txt", "A/C/notes.txt", "A/plain.txt", "plain.txt"}},
        {"a substitute kept while the folders below it change",
         {"Docs"},
         {{u"plain.txt", {u"Docs", u"X"}}, {u"notes.txt", {u"Docs", u"Y"}}, {u"plain.txt", {u"Docs"}},
          {u"notes.txt", {u"Pics"}}, {u"notes.txt", {u"Docs", u"X"}}},
         {"Docs", "Pics/notes.txt", "Restored folder 1/X/notes.txt", "Restored folder 1/X/plain.txt",
          "Restored folder 1/Y/notes.txt", "Restored folder 1/plain.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostileScene scene;
        for (const std::string& file : c.filesBefore) {
            // A bare name such as Docs becomes a file directly in out, which blocks a folder of
            // that name. An entry with a slash gets its parent folder made first.
            std::filesystem::create_directories((scene.out / file).parent_path());
            test::WriteWholeFile((scene.out / file).string(), "before");
        }
        const auto rows = scene.Items();
        std::vector<RestoreItem> items;
        // Rows are taken by value, so one file can appear several times with different folders
        // without changing the scanned row. The outer loop keeps the order of the table.
        for (const Placed& placed : c.items)
            for (RestoreItem item : rows)
                if (item.Name == placed.key) {
                    item.SubFolders = placed.folders;
                    items.push_back(std::move(item));
                }
        // A key that matches no row would silently drop its item.
        ASSERT_EQ(items.size(), c.items.size());

        const auto result = RestoreFiles(scene.run.state, scene.host, scene.out.string(), items);
        EXPECT_EQ(result.Restored, static_cast<std::int32_t>(items.size()));
        EXPECT_EQ(FilesBelow(scene.out), c.restored);
        for (const std::string& file : c.filesBefore) EXPECT_EQ(ReadWholeFile((scene.out / file).string()), "before") << file;
        scene.ExpectOutsideUntouched();
    }
}

// Whatever sits at the output name is left alone; the output takes the next free name.
TEST(RestoreNames, SomethingElseAtTheOutputNameIsLeftAlone)
{
    struct Case {
        const char* what;
        // Returns nothing because the ASSERT macros work only in functions that return void.
        std::function<void(const HostileScene&)> place;
    };
    // Opening a FIFO for writing normally blocks until a reader comes, so a restore that tried it
    // would hang. A hard link shares its bytes with the target, so truncating or writing it would
    // destroy the text outside.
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
