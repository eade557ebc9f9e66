#include "DamageCases.h"
#include "FixtureManifest.h"
#include "RunCommand.h"
#include "Sha256.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::Fields;

using test::DamageCase;
using test::FixtureManifest;
using test::ManifestFile;
using test::RunCommand;

const std::string Cli = test::BinDir() + "/velmora-cli";

// One damaged or formatted image, as a user would hold it: a fixture of
// tests/fixtures/damaged/ with a damage case's bytes zeroed (none for the formatted ones).
struct DeepCase {
    std::string fixture;
    const DamageCase* damage = nullptr;

    std::string Name() const
    {
        std::string name = fixture + (damage ? "_" + std::string(damage->Name) : std::string());
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    }
    friend void PrintTo(const DeepCase& c, std::ostream* out) { *out << c.Name(); }
};

std::vector<DeepCase> DeepCases()
{
    std::vector<DeepCase> cases;
    for (const char* fixture : {"populated4k", "populated64k", "disk-mbr", "disk-gpt"}) {
        const FixtureManifest manifest = test::DamagedFixture(fixture);
        for (const DamageCase& damage : test::DamageCases())
            if (test::Applies(damage, manifest)) cases.push_back({fixture, &damage});
    }
    // A quick format over the populated volumes: the old records lie after the new MFT.
    cases.push_back({"formatted4k", nullptr});
    cases.push_back({"formatted64k", nullptr});
    return cases;
}

// "/a/b/c.txt" as the listing names its folder: "C:\a\b\".
std::string ListedFolder(const std::string& slashFolder)
{
    std::string folder = "C:" + slashFolder;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder;
}

// A file line of a deep scan's TAB listing: folder, name, size, created, verdict, state.
struct ListedFile {
    std::string folder;
    std::string name;
    std::string size;
    std::string state; // "existing" or "deleted"
};

std::vector<ListedFile> ListedFiles(const std::string& listing)
{
    std::vector<ListedFile> files;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        const auto fields = Fields(line);
        if (fields.size() == 6) files.push_back({fields[0], fields[1], fields[2], fields[5]});
    }
    return files;
}

// What the report says of one file: where it went, how, and the SHA-256 of what was written.
struct ReportedFile {
    std::string path;
    std::string outcome;
    std::string verdict;
    std::string sha256;
};

std::string Unescaped(const std::string& json)
{
    std::string text;
    for (std::size_t i = 0; i < json.size(); ++i) text += json[i] == '\\' && i + 1 < json.size() ? json[++i] : json[i];
    return text;
}

// The report's files by their listed path ("C:\a\b.txt").
std::multimap<std::string, ReportedFile> Reported(const std::string& path)
{
    static const std::regex line(
        R"re(^\{"file":"((?:[^"\\]|\\.)*)","path":"((?:[^"\\]|\\.)*)","outcome":"([a-z ]+)".*"recoverability":(?:\{"verdict":"([A-Za-z]+)".*|null.*)"sha256":"([0-9a-f]*)")re");
    std::multimap<std::string, ReportedFile> files;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        std::smatch match;
        if (!std::regex_search(text, match, line)) {
            ADD_FAILURE() << "a report line not understood: " << text;
            continue;
        }
        files.emplace(Unescaped(match[1]), ReportedFile{Unescaped(match[2]), match[3], match[4], match[5]});
    }
    return files;
}

// Whether record `record` of the fixture's MFT lost a byte to the damage (or to the format).
bool RecordLost(const FixtureManifest& fixture, const std::vector<test::ZeroRange>& zeroed, std::int64_t record)
{
    const auto begin = static_cast<std::uint64_t>(fixture.volumeStart + fixture.RecordOffset(record));
    const auto end = begin + static_cast<std::uint64_t>(fixture.mftRecordSize);
    return std::any_of(zeroed.begin(), zeroed.end(),
                       [&](const test::ZeroRange& r) { return begin < r.Offset + r.Length && r.Offset < end; });
}

// What of a file's folder path can be known: the folders below the deepest one whose
// record is lost ("/Day 1/" of /Photos/Trips/Coast/Day 1/ with Coast's record gone), or the
// whole path when none is. Files right below a root whose record is lost share a lost
// folder as well.
std::string KnownFolderTail(const FixtureManifest& fixture, const std::vector<test::ZeroRange>& zeroed,
                            const std::string& slashFolder, bool& whole)
{
    std::map<std::string, std::int64_t> records;
    for (const test::ManifestFolder& folder : fixture.folders)
        records[folder.path == "/" ? folder.path : folder.path + "/"] = folder.record;
    whole = true;
    for (std::size_t end = slashFolder.size() - 1;; end = slashFolder.rfind('/', end - 1)) {
        const auto found = records.find(end == 0 ? "/" : slashFolder.substr(0, end + 1));
        if (found != records.end() && RecordLost(fixture, zeroed, found->second)) {
            whole = false;
            return slashFolder.substr(end);
        }
        if (end == 0) return slashFolder;
    }
}

class DeepScanCommand : public ::testing::TestWithParam<DeepCase> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path.empty());
        fixture = test::DamagedFixture(GetParam().fixture);
        image = fixture.ImagePath();
        if (GetParam().damage) {
            zeroed = GetParam().damage->Ranges(fixture);
            image = test::CopyWithDamage(fixture, *GetParam().damage, scratch.path.string());
        }
    }

    bool Lost(const ManifestFile& file) const { return file.Has("record-lost") || RecordLost(fixture, zeroed, file.record); }

    test::TemporaryFolder scratch;
    FixtureManifest fixture;
    std::string image;
    std::vector<test::ZeroRange> zeroed;
};

// From the README's commands alone: every file whose record survives is listed by its
// name in its folder (its whole path where its folders' records survive, else below a
// lost folder with the part of the path that is known), deleted and live alike, and
// restored byte exact; no file whose record is gone is listed, and nothing is called
// exact that is not what the manifest holds.
TEST_P(DeepScanCommand, ListsAndRestoresEverySurvivingFileByItsPath)
{
    const auto scan = RunCommand(Cli, {"scan", image, "--deep"});
    ASSERT_EQ(scan.exitCode, 0) << scan.Describe();
    EXPECT_NE(scan.err.find("File system 1: at byte "), std::string::npos) << scan.err;
    EXPECT_NE(scan.err.find("Listing file system "), std::string::npos) << scan.err;

    const std::filesystem::path out = scratch.path / "restored";
    std::filesystem::create_directory(out);
    const std::string reportPath = (scratch.path / "report.jsonl").string();
    const auto restore = RunCommand(Cli, {"restore", image, "--deep", "--all", "--out", out.string(), "--report", reportPath});
    EXPECT_TRUE(restore.Exited()) << restore.Describe();
    const auto reported = Reported(reportPath);

    std::multimap<std::string, ListedFile> listed; // by name
    for (const ListedFile& file : ListedFiles(scan.out)) listed.emplace(file.name, file);
    std::map<std::string, int> survivingNames; // how many surviving files bear each name
    for (const ManifestFile& file : fixture.files)
        if (!Lost(file)) ++survivingNames[file.Name()];

    std::size_t checked = 0;
    for (const ManifestFile& file : fixture.files) {
        SCOPED_TRACE(file.path);
        const auto [first, last] = listed.equal_range(file.Name());
        if (Lost(file)) {
            EXPECT_TRUE(survivingNames.count(file.Name()) || first == last) << "its record is gone, yet it is listed";
            continue;
        }
        // The scan leaves out empty files, deleted and live alike.
        if (file.size == 0) continue;
        bool whole = true;
        const std::string tail = KnownFolderTail(fixture, zeroed, file.Folder(), whole);
        const std::string expectedState = file.live ? "existing" : "deleted";
        const ListedFile* match = nullptr;
        for (auto it = first; it != last && !match; ++it) {
            const ListedFile& candidate = it->second;
            const bool folderFits = whole ? candidate.folder == ListedFolder(file.Folder())
                                          : candidate.folder.size() >= tail.size() &&
                                                candidate.folder.ends_with(ListedFolder(tail).substr(2));
            if (folderFits && candidate.state == expectedState && candidate.size == std::to_string(file.size))
                match = &candidate;
        }
        ASSERT_TRUE(match) << "not listed as " << expectedState << (whole ? " in " + ListedFolder(file.Folder()) : " below a lost folder ending in " + tail);

        const auto [rFirst, rLast] = reported.equal_range(match->folder + match->name);
        bool exact = false;
        for (auto it = rFirst; it != rLast && !exact; ++it)
            exact = it->second.outcome == "exact" && it->second.sha256 == file.sha256 &&
                    test::Sha256OfFile(it->second.path) == file.sha256;
        EXPECT_TRUE(exact) << "not restored byte exact";
        ++checked;
    }
    EXPECT_GT(checked, 0u) << "no file of the manifest survives this case";

    // Exact and intact means what the manifest holds, for every file the restore called so.
    std::map<std::string, const ManifestFile*> byName;
    for (const ManifestFile& file : fixture.files) byName[file.Name()] = &file;
    for (const auto& [listedPath, file] : reported) {
        if (file.outcome != "exact" || file.verdict != "intact") continue;
        const auto manifest = byName.find(listedPath.substr(listedPath.rfind('\\') + 1));
        if (manifest == byName.end() || survivingNames[manifest->first] != 1) continue;
        EXPECT_EQ(file.sha256, manifest->second->sha256) << listedPath << " is called exact";
    }
}

INSTANTIATE_TEST_SUITE_P(DamagedImages, DeepScanCommand, ::testing::ValuesIn(DeepCases()),
                         [](const auto& info) { return info.param.Name(); });

} // namespace
} // namespace velmora
