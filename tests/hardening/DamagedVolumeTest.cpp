// Damaged volumes: tools/make-mutants.py writes copies of the fixture volumes with one
// field damaged each, and every copy goes through `velmora-cli scan --json`, a preview of
// every listed file and `velmora-cli restore`. None may crash, hang (each run is killed
// after 20 s) or change a byte of the image,
// nothing may be written beside the restore folder, and every deleted file that the
// change cannot have touched must still be listed and restored byte for byte.

#include "RunCommand.h"
#include "FixtureManifest.h"
#include "ScanListing.h"
#include "Sha256.h"
#include "WholeFile.h"
#include "text/NameCase.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::CommandResult;
using test::FixtureManifest;
using test::ManifestFile;
using test::ReadWholeFile;
using test::RunCommand;

const std::string Cli = test::BinDir() + "/velmora-cli";
const std::string PreviewAll = test::BinDir() + "/velmora_preview_all";
constexpr std::size_t Batch = 25;
// A damaged volume's scan, preview or restore that runs longer than this hangs.
constexpr std::chrono::seconds HangLimit{20};

// Mutants and restored files come and go by the thousand: on a disk mounted with
// "discard" every removal waits for the device, so a memory file system is used when it
// has room.
fs::path ScratchRoot()
{
    struct statvfs info {};
    if (::statvfs("/dev/shm", &info) == 0 && ::access("/dev/shm", W_OK) == 0 &&
        static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize >= (1ull << 30))
        return "/dev/shm";
    return fs::temp_directory_path();
}

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (ScratchRoot() / "velmora-mutants-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// The FNV-1a that velmora_preview_all prints, of the start of a file the preview reads
// (at most 64 KiB).
std::string PreviewHash(const std::string& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// What the scan makes of a deleted file of the manifest, by its rules: listed unless its
// name starts with "$", holds ".tmp" once its first "=" is gone, or it is empty; of two
// names in a folder that differ only in case the later record's stays; a file whose
// folder's record was reused, or whose path cannot be built, lands in a lost folder.
struct Expected {
    const ManifestFile* file = nullptr;
    std::string folder; // C:\a\b\ (unless lost)
    std::string name;
    bool lost = false;
};

std::map<std::int64_t, Expected> ExpectedListing(const FixtureManifest& manifest)
{
    std::map<std::int64_t, Expected> expected;
    for (const ManifestFile& file : manifest.files) {
        std::string name = file.Name();
        if (auto equals = name.find('='); equals != std::string::npos) name.erase(equals, 1);
        if (file.Name()[0] == '$' || name.find(".tmp") != std::string::npos || file.size == 0 ||
            file.Has("record-reused") || file.Has("unlisted"))
            continue;
        std::string folder = "C:" + file.Folder();
        std::replace(folder.begin(), folder.end(), '/', '\\');
        expected[file.record] = {&file, folder, name, file.Has("parent-reused") || file.Has("lost-folder")};
    }
    for (auto it = expected.begin(); it != expected.end();) {
        const bool hidden = std::any_of(std::next(it), expected.end(), [&](const auto& later) {
            return !it->second.lost && later.second.folder == it->second.folder &&
                   NamesEqual(FromUtf8(later.second.name), FromUtf8(it->second.name));
        });
        it = hidden ? expected.erase(it) : std::next(it);
    }
    return expected;
}

bool IsLostFolder(const std::string& folder)
{
    return folder.rfind("C:\\Folder ", 0) == 0 && folder.back() == '\\' &&
           folder.find('\\', 3) == folder.size() - 1;
}

// Where restore puts a listed file below its folder: C:\a\b\ and n.txt -> a/b/n.txt.
fs::path RestoredPath(const fs::path& out, const test::ListedFile& listed)
{
    fs::path path = out;
    std::stringstream folders(listed.folder.substr(listed.folder.find('\\') + 1));
    for (std::string part; std::getline(folders, part, '\\');)
        if (!part.empty()) path /= part;
    return path / listed.name;
}

struct Mutant {
    fs::path image;
    std::string family;
    std::string affects; // "all", "-" or records
    std::string change;

    bool MayAffect(std::int64_t record) const
    {
        if (affects == "all") return true;
        std::stringstream list(affects);
        for (std::string item; std::getline(list, item, ',');)
            if (item == std::to_string(record)) return true;
        return false;
    }
};

Mutant ReadDescription(const fs::path& tsv)
{
    std::stringstream line(ReadWholeFile(tsv));
    Mutant mutant;
    std::string image;
    std::getline(line, image, '\t');
    std::getline(line, mutant.family, '\t');
    std::getline(line, mutant.affects, '\t');
    std::getline(line, mutant.change, '\n');
    mutant.image = tsv.parent_path() / image;
    return mutant;
}

void ExpectEndedNormally(const CommandResult& run, const std::string& what)
{
    // restore says 3 when some file is not exact
    EXPECT_TRUE(run.Exited() && run.exitCode >= 0 && run.exitCode <= 3)
        << what << ": " << run.Describe();
}

// Runs the scan, the previews and the restore on one mutant and checks what must hold.
void CheckMutant(const Mutant& mutant, const std::map<std::int64_t, Expected>& expected, const fs::path& work)
{
    SCOPED_TRACE(mutant.image.filename().string() + ": " + mutant.change + " (may affect: " + mutant.affects + ")");
    const std::string image = mutant.image.string();
    // Compared byte for byte afterwards: stronger than a hash and cheaper on 2 cores.
    const std::string before = ReadWholeFile(mutant.image);

    const CommandResult scan = RunCommand(Cli, {"scan", image, "--json"}, HangLimit);
    ExpectEndedNormally(scan, "scan");
    const CommandResult preview = RunCommand(PreviewAll, {image}, HangLimit);
    ExpectEndedNormally(preview, "preview");

    fs::remove_all(work);
    fs::create_directories(work / "out");
    const CommandResult restore = RunCommand(Cli, {"restore", image, "--out", (work / "out").string()}, HangLimit);
    ExpectEndedNormally(restore, "restore");
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(work)) beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"out"}) << "restore wrote beside its folder";

    EXPECT_TRUE(ReadWholeFile(mutant.image) == before) << "the image changed";

    std::map<std::int64_t, test::ListedFile> listed;
    // 3: listed, but part of the MFT could not be read (an image cut short).
    if (scan.exitCode == 0 || scan.exitCode == 3) {
        std::string error;
        const auto listing = test::ParseScanListing(scan.out, error);
        ASSERT_TRUE(listing) << "scan --json printed no listing: " << error;
        for (const auto& file : listing->files) listed[file.record] = file;
    }
    std::map<std::int64_t, std::string> previews;
    std::stringstream previewLines(preview.out);
    for (std::string line; std::getline(previewLines, line);) {
        const auto tab = line.find('\t');
        previews[std::stoll(line.substr(0, tab))] = line.substr(tab + 1);
    }

    for (const auto& [record, want] : expected) {
        if (mutant.MayAffect(record)) continue;
        SCOPED_TRACE("record " + std::to_string(record) + " " + want.file->path);
        const auto found = listed.find(record);
        ASSERT_NE(found, listed.end()) << "an undamaged deleted file is no longer listed";
        const test::ListedFile& file = found->second;
        EXPECT_EQ(file.name, want.name);
        EXPECT_EQ(file.size, want.file->size);
        if (want.lost) {
            EXPECT_TRUE(IsLostFolder(file.folder)) << file.folder;
        } else {
            EXPECT_EQ(file.folder, want.folder);
        }

        const fs::path restored = RestoredPath(work / "out", file);
        ASSERT_TRUE(fs::is_regular_file(restored)) << "not restored: " << restored;
        const std::string bytes = ReadWholeFile(restored);
        EXPECT_EQ(test::Sha256OfFile(restored.string()), want.file->sha256);

        const auto shown = previews.find(record);
        ASSERT_NE(shown, previews.end()) << "not previewed";
        EXPECT_EQ(shown->second.substr(0, 4), "text") << "no preview";
        EXPECT_EQ(shown->second, "text\t" + PreviewHash(bytes.substr(0, 64 * 1024)));
    }
}

std::string Python()
{
    return VELMORA_PYTHON;
}

// Makes the mutants of `family` in batches (so few lie on disk at once) and checks each.
std::size_t CheckFamily(const FixtureManifest& manifest, const std::string& family, const fs::path& root)
{
    const auto expected = ExpectedListing(manifest);
    std::size_t checked = 0;
    for (std::size_t first = 0;; first += Batch) {
        const fs::path batch = root / "batch";
        fs::remove_all(batch);
        const CommandResult made =
            RunCommand(Python(), {VELMORA_MAKE_MUTANTS, manifest.ImagePath(), test::FixtureDir() + "/" + manifest.volume + ".manifest",
                                  batch.string(), "--family", family, "--first", std::to_string(first), "--count",
                                  std::to_string(Batch)},
                       std::chrono::seconds(120));
        EXPECT_EQ(made.exitCode, 0) << made.Describe();
        if (made.exitCode != 0) return checked;
        std::vector<fs::path> descriptions;
        for (const auto& entry : fs::directory_iterator(batch))
            if (entry.path().extension() == ".tsv") descriptions.push_back(entry.path());
        std::sort(descriptions.begin(), descriptions.end());
        for (const auto& tsv : descriptions) {
            const Mutant mutant = ReadDescription(tsv);
            EXPECT_EQ(mutant.family, family);
            CheckMutant(mutant, expected, root / "restore");
            fs::remove(mutant.image);
            ++checked;
        }
        if (descriptions.size() < Batch) break;
    }
    return checked;
}

struct Case {
    const char* fixture;
    const char* family;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.fixture << " " << c.family; }

class DamagedVolume : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedVolume, NothingCrashesHangsOrWritesAstrayAndUndamagedFilesComeBack)
{
    const TempFolder root;
    const FixtureManifest manifest = test::Fixture(GetParam().fixture);
    // The unchanged volume first: it must meet every expectation the mutants are held to.
    {
        const Mutant original{manifest.ImagePath(), "none", "-", "the original"};
        CheckMutant(original, ExpectedListing(manifest), root.Path() / "restore");
    }
    const std::size_t checked = CheckFamily(manifest, GetParam().family, root.Path());
    EXPECT_GT(checked, 0u) << "the family made no mutants";
    RecordProperty("mutants", static_cast<int>(checked));
}

constexpr Case Cases[] = {
    {"basic", "boot"},          {"demo", "boot"},          {"sector4k", "boot"},
    {"cluster512", "boot"},     {"cluster64k", "boot"},    {"basic", "record-header"},
    {"sector4k", "record-header"}, {"basic", "attribute"}, {"sector4k", "attribute"},
    {"basic", "run-list"},      {"sector4k", "run-list"},  {"cluster64k", "run-list"},
    {"basic", "one-cluster-runs"}, {"cluster512", "one-cluster-runs"}, {"sector4k", "one-cluster-runs"},
    {"basic", "name"},          {"sector4k", "name"},      {"basic", "parent"},
    {"sector4k", "parent"},     {"basic", "flips"},        {"demo", "flips"},
    {"sector4k", "flips"},      {"cluster512", "flips"},   {"cluster64k", "flips"},
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = std::string(info.param.fixture) + "_" + info.param.family;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedVolume, ::testing::ValuesIn(Cases), CaseName);

// Folders nested 100,000 deep, folder loops and a parent past the MFT, on a volume made
// for it: the files at small depths are found and restored, the others do no harm.
TEST(DamagedVolumeChains, AHundredThousandFoldersDeepAndLoops)
{
    const TempFolder root;
    const CommandResult made = RunCommand(Python(), {VELMORA_MAKE_MUTANTS, "--deep-chain", root.Path().string()},
                                          std::chrono::seconds(120));
    ASSERT_EQ(made.exitCode, 0) << made.Describe();
    const FixtureManifest manifest = test::LoadManifest((root.Path() / "deep-chain.manifest").string());
    const Mutant mutant = ReadDescription(root.Path() / "deep-chain.tsv");
    ASSERT_NE(mutant.affects, "all");
    CheckMutant(mutant, ExpectedListing(manifest), root.Path() / "restore");
}

} // namespace
} // namespace velmora
