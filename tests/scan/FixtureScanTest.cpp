/*
 * Holds a scan of each fixture image against two references: the manifest of what the driver
 * deleted, and the listing of the fls tool where it is installed. Expectations turns the manifest
 * into what the scan should show for each record, and both tests look up their files there by
 * record number. The manifest test works both ways, so a missing file and an extra one both fail.
 * The fls test works one way only, from the tool's lines to the scan's entries.
 */
#include "FixtureManifest.h"
#include "RunCommand.h"
#include "ScanRun.h"
#include "platform/FileVolumeDevice.h"
#include "text/NameCase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

namespace velmora {
namespace {

using test::FixtureManifest;
using test::ManifestFile;

// What the scan's rules make of a deleted file the driver recorded.
struct Expectation {
    // Stays false for a file that the rules drop; such a record must then be absent from the
    // listing.
    bool listed = false;
    bool lostFolder = false;
    std::string folder; // C:\a\b\ (unless lost)
    std::string name;
};

// Removes one sign at most, so "a=b=c" becomes "ab=c". Names from the manifest and from fls both
// pass through here before they are compared with the scan's.
std::string WithoutFirstEquals(std::string name)
{
    if (auto equals = name.find('='); equals != std::string::npos) name.erase(equals, 1);
    return name;
}

// Expects a path that starts and ends with a slash: "/a/b/" becomes "C:\a\b\".
std::string SectionOf(const std::string& slashFolder)
{
    std::string section = "C:" + slashFolder;
    std::replace(section.begin(), section.end(), '/', '\\');
    return section;
}

std::map<std::int64_t, Expectation> Expectations(const FixtureManifest& fixture)
{
    std::map<std::int64_t, Expectation> expected;
    for (const ManifestFile& file : fixture.files) {
        Expectation e;
        // The .tmp check below uses this name and matches anywhere in it, so "a.tmp.txt" is
        // dropped as well, while the $ check looks at the name as the manifest has it.
        e.name = WithoutFirstEquals(file.Name());
        // A name the driver took out of an extension record is still read from there.
        e.listed = file.Name()[0] != '$' && e.name.find(".tmp") == std::string::npos && file.size > 0 &&
                   !file.Has("record-reused");
        e.lostFolder = file.Has("parent-reused");
        e.folder = SectionOf(file.Folder());
        expected[file.record] = e;
    }
    return expected;
}

TEST(FixtureScan, ListsWhatTheDriverDeleted)
{
    const auto fixtures = test::AllFixtures();
    ASSERT_FALSE(fixtures.empty());
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.volume);
        test::ScanRun run;
        run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
        ASSERT_EQ(run.result.Check, VolumeCheck::Passed);

        const auto expected = Expectations(fixture);
        std::map<std::int64_t, test::Listed> byRecord;
        // Keyed by record number, which is the offset in the MFT divided by the record size, to
        // match the manifest's numbers.
        for (const auto& listed : run.Listing()) byRecord[listed.entry.RecordOffset / fixture.mftRecordSize] = listed;

        std::set<std::string> lostFolders;
        std::size_t listedCount = 0;
        for (const auto& [record, e] : expected) {
            SCOPED_TRACE("record " + std::to_string(record) + " " + e.name);
            auto found = byRecord.find(record);
            if (!e.listed) {
                EXPECT_EQ(found, byRecord.end()) << "listed, but the rules drop it";
                continue;
            }
            ++listedCount;
            ASSERT_NE(found, byRecord.end()) << "not listed";
            EXPECT_EQ(found->second.name, e.name);
            // Always finds a file, because the expected records were made from this same list.
            const auto& file = *std::find_if(fixture.files.begin(), fixture.files.end(),
                                             [&, record = record](const ManifestFile& f) { return f.record == record; });
            EXPECT_EQ(found->second.entry.Size, file.size);
            if (e.lostFolder) {
                // The number in a lost folder's name is not predicted, only its form, such as
                // "C:\Folder 12\".
                EXPECT_TRUE(std::regex_match(found->second.folder, std::regex(R"(C:\\Folder [0-9]+\\)")))
                    << found->second.folder;
                // A set, so files that share a lost folder count it once, as LostFolderCount does.
                lostFolders.insert(found->second.folder);
            } else {
                EXPECT_EQ(found->second.folder, e.folder);
            }
        }
        // Each expected file was found above, so equal sizes mean that nothing else was listed.
        EXPECT_EQ(byRecord.size(), listedCount) << "files listed that the driver did not delete";
        EXPECT_EQ(run.result.Counts.LostFolderCount, static_cast<std::int32_t>(lostFolders.size()));
        EXPECT_EQ(run.result.Counts.DeletedCount, static_cast<std::int32_t>(run.Listing().size())) << "the count is the list";
    }
}

// The Sleuth Kit's fls, an outside reference: every deleted file it lists with a full
// path, and that the rules keep, appears in the same folder under the same name.
TEST(FixtureScan, AgreesWithTheSleuthKit)
{
    const std::string fls = "/usr/bin/fls";
    if (!std::filesystem::exists(fls)) GTEST_SKIP() << "fls (The Sleuth Kit) is not installed";
    // For "r/r * 64-128-2:", a tab and "docs/a.txt", group 1 is the type r, group 2 the record 64
    // and group 5 the path. A line with other text between the address and the colon does not
    // match and is passed over.
    const std::regex line(R"(^[-a-z]/([-a-z]) \* ([0-9]+)(-[0-9]+-([0-9]+))?:\t(.*)$)");
    for (const auto& fixture : test::AllFixtures()) {
        SCOPED_TRACE(fixture.volume);
        // The options make fls recurse into folders, list deleted entries only and print full
        // paths.
        const auto listing = test::RunCommand(fls, {"-r", "-d", "-p", fixture.ImagePath()});
        ASSERT_EQ(listing.exitCode, 0) << listing.err;

        test::ScanRun run;
        run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
        const auto expected = Expectations(fixture);

        std::istringstream lines(listing.out);
        std::string text;
        std::size_t compared = 0;
        while (std::getline(lines, text)) {
            std::smatch m;
            if (!std::regex_match(text, m, line) || m[1] != "r") continue;
            const std::string path = m[5];
            // $OrphanFiles is a folder fls makes up for files whose parent is gone, so it gives no
            // real path, and a colon in the path marks a named stream and not a file.
            if (path.rfind("$OrphanFiles/", 0) == 0 || path.find(':') != std::string::npos) continue;
            const auto e = expected.find(std::stoll(m[2]));
            if (e == expected.end() || !e->second.listed) continue;
            const auto slash = path.rfind('/');
            // "docs/old/a.txt" gives the folder "C:\docs\old\" and the name "a.txt"; a path with
            // no slash lies in the root, "C:\".
            const std::string folder = SectionOf("/" + (slash == std::string::npos ? "" : path.substr(0, slash + 1)));
            const std::string name = WithoutFirstEquals(path.substr(slash == std::string::npos ? 0 : slash + 1));
            EXPECT_TRUE(run.Entry(folder, name)) << folder << name;
            ++compared;
        }
        // fls names no file whose names the driver took out.
        const bool anyNamed = std::any_of(fixture.files.begin(), fixture.files.end(),
                                          [](const ManifestFile& f) { return !f.Has("name-lost"); });
        // Without this, fls output that no longer fits the pattern would compare nothing and still
        // pass.
        if (anyNamed) EXPECT_GT(compared, 0u);
    }
}

} // namespace
} // namespace velmora
