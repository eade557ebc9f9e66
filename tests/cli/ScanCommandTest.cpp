#include "FixtureManifest.h"
#include "RunCommand.h"
#include "SyntheticVolume.h"
#include "cli/Json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <unistd.h>

namespace velmora {
namespace {

using test::Lines;
using test::Fields;

using test::RunCommand;

const std::string Cli = test::BinDir() + "/velmora-cli";

class VelmoraCliScan : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("TZ", "UTC", 1); }
    void TearDown() override { ::unsetenv("TZ"); }
};

// The creation time that The Sleuth Kit reads for a record, as "YYYY-MM-DD HH:MM:SS" UTC.
std::string CreatedByIstat(const std::string& image, std::int64_t record)
{
    const auto result = RunCommand("/usr/bin/istat", {image, std::to_string(record)});
    for (const auto& line : Lines(result.out))
        if (line.rfind("Created:", 0) == 0) return line.substr(line.find_first_not_of("\t ", 8), 19);
    return "";
}

TEST_F(VelmoraCliScan, ListsOneLinePerFileAndTheCounts)
{
    const auto fixture = test::Fixture("basic");
    const auto result = RunCommand(Cli, {"scan", fixture.ImagePath()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "") << "no progress when stderr is not a terminal";
    const auto lines = Lines(result.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "Found " + std::to_string(lines.size() - 2) + " deleted files and 1 folders.")
        << "the count is the list";
    // old.tmp, empty.txt, $secret.txt; the rest are records that never held a file
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("Left out: 1 temporary, 1 empty, 1 with a system name, "
                                                          "[0-9]+ never used\\.")))
        << lines.back();

    bool sawFragmented = false;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        const auto fields = Fields(lines[i]);
        ASSERT_EQ(fields.size(), 5u) << lines[i];
        if (fields[1] == "fragmented.log") {
            sawFragmented = true;
            EXPECT_EQ(fields[0], "C:\\data\\");
            EXPECT_EQ(fields[2], "60000");
            if (std::filesystem::exists("/usr/bin/istat")) {
                EXPECT_EQ(fields[3], CreatedByIstat(fixture.ImagePath(), 106));
            }
        }
    }
    EXPECT_TRUE(sawFragmented);
}

TEST_F(VelmoraCliScan, JsonHoldsTheSameEntries)
{
    const auto fixture = test::Fixture("basic");
    const auto plain = Lines(RunCommand(Cli, {"scan", fixture.ImagePath()}).out);
    const auto result = RunCommand(Cli, {"scan", fixture.ImagePath(), "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string& json = result.out;
    EXPECT_EQ(json.rfind("{\"drive\":\"C:\",\"deletedCount\":", 0), 0u) << json.substr(0, 80);
    EXPECT_NE(json.find("\"lostFolderCount\":1,\"leftOut\":{\"temporary\":1,\"empty\":1,\"systemName\":1,"
                        "\"neverUsed\":"),
              std::string::npos);
    EXPECT_NE(json.find("},\"damagedCount\":0,\"unreadableCount\":0,\"unreadable\":[],\"files\":["), std::string::npos);
    EXPECT_NE(json.find("{\"folder\":\"C:\\\\data\\\\\",\"name\":\"fragmented.log\",\"recordOffset\":108544,"
                        "\"record\":106,\"size\":60000,\"created\":\"" +
                        CreatedByIstat(fixture.ImagePath(), 106).replace(10, 1, "T") +
                        "\",\"recoverability\":{\"verdict\":\"intact\",\"storedBytes\":60000,\"overwrittenBytes\":0,"
                        "\"overwrittenPercent\":0,\"reason\":null,\"owners\":[]},\"encrypted\":false,\"streams\":[]}"),
              std::string::npos);
    std::size_t objects = 0;
    for (std::size_t at = json.find("{\"folder\""); at != std::string::npos; at = json.find("{\"folder\"", at + 1)) ++objects;
    EXPECT_EQ(objects, plain.size() - 2);
    EXPECT_EQ(json.rfind("{\"drive\":\"C:\",\"deletedCount\":" + std::to_string(objects) + ",", 0), 0u);
    EXPECT_EQ(json.substr(json.size() - 3), "]}\n");
}

// Thousands of files are judged in batches, shared between two threads: each is still
// listed once, in store order, and the JSON array stays well formed when the filter
// leaves files out.
TEST_F(VelmoraCliScan, ManyFilesAreListedOnceEachInOrder)
{
    constexpr int Files = 5000, Sub = 28, First = 29;
    test::SyntheticVolume volume(First + Files + 8);
    volume.Folder(Sub, 5, u"sub");
    std::vector<std::string> all, intact;
    for (int i = 0; i < Files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%05d.txt", i);
        // Every third file's one cluster lies in the MFT: overwritten.
        test::FileOptions options;
        if (i % 3 == 0) {
            options.resident = false;
            options.runList = test::Bytes({0x11, 0x01, static_cast<int>(test::SyntheticVolume::MFTCluster), 0x00});
        }
        volume.File(First + i, i < Files / 2 ? 5 : Sub, std::u16string(name, name + 10), 100, options);
        all.push_back(name);
        if (i % 3 != 0) intact.push_back(name);
    }
    char pattern[] = "/tmp/velmora-many-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string image = std::string(pattern) + "/many.img";
    volume.WriteTo(image);

    const auto names = [](const std::vector<std::string>& args) {
        const auto result = RunCommand(Cli, args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> listed;
        for (const auto& line : Lines(result.out))
            if (const auto fields = Fields(line); fields.size() == 5) listed.push_back(fields[1]);
        return listed;
    };
    EXPECT_EQ(names({"scan", image}), all);
    EXPECT_EQ(names({"scan", image, "--only", "intact"}), intact);

    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "--only intact" : "every file");
        std::vector<std::string> args = {"scan", image, "--json"};
        if (filtered) args.insert(args.end(), {"--only", "intact"});
        const std::string json = RunCommand(Cli, args).out;
        const auto files = json.find("\"files\":[");
        ASSERT_NE(files, std::string::npos);
        EXPECT_EQ(json.compare(files + 9, 11, "{\"folder\":\""), 0) << json.substr(files, 40);
        EXPECT_EQ(json.find(",,"), std::string::npos);
        EXPECT_EQ(json.find("}{"), std::string::npos);
        std::vector<std::string> listed;
        for (std::size_t at = json.find("\"name\":\""); at != std::string::npos; at = json.find("\"name\":\"", at + 1)) {
            const std::string name = json.substr(at + 8, json.find('"', at + 8) - at - 8);
            if (name.starts_with("f")) listed.push_back(name); // owners' names are $MFT
        }
        EXPECT_EQ(listed, filtered ? intact : all);
    }
    std::filesystem::remove_all(pattern);
}

// name -> the recoverability column, on the volume whose files' fates are known
std::map<std::string, std::string> VerdictColumns(const std::vector<std::string>& args)
{
    const auto result = RunCommand(Cli, args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::map<std::string, std::string> columns;
    for (const auto& line : Lines(result.out)) {
        const auto fields = Fields(line);
        if (fields.size() == 5) columns[fields[1]] = fields[4];
    }
    return columns;
}

// cover.pdf took photo.jpg's first cluster and was deleted in turn; with cover.pdf's
// record wiped, only the content check tells that the cluster holds other bytes.
TEST_F(VelmoraCliScan, EachLineSaysWhetherTheFileIsStillThere)
{
    const auto fixture = test::Fixture("verdict");
    const std::string image = fixture.ImagePath();
    const std::map<std::string, std::string> all = {
        {"left-alone.txt", "intact"}, {"note.txt", "intact"},       {"photo.jpg", "partly overwritten (35%)"},
        {"cover.pdf", "intact"},      {"full.bin", "overwritten"}, {"part.bin", "partly overwritten (38%)"},
    };
    EXPECT_EQ(VerdictColumns({"scan", image}), all);
    EXPECT_EQ(VerdictColumns({"scan", image, "--check-content"}), all);

    const auto folder = std::filesystem::temp_directory_path() / ("velmora-cli-scan-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string wiped = test::CopyWithRecordWiped(fixture, 76, folder.string());
    auto checked = all;
    checked.erase("cover.pdf");
    checked["photo.jpg"] = "intact";
    EXPECT_EQ(VerdictColumns({"scan", wiped}), checked);
    checked["photo.jpg"] = "content does not match: its first bytes are application/pdf";
    EXPECT_EQ(VerdictColumns({"scan", wiped, "--check-content"}), checked);
    std::filesystem::remove_all(folder);
}

TEST_F(VelmoraCliScan, OnlyKeepsTheIntactOrRecoverableFiles)
{
    const std::string image = test::Fixture("verdict").ImagePath();
    const auto names = [](const std::map<std::string, std::string>& columns) {
        std::set<std::string> kept;
        for (const auto& [name, column] : columns) kept.insert(name);
        return kept;
    };
    const std::set<std::string> intact = {"left-alone.txt", "note.txt", "cover.pdf"};
    EXPECT_EQ(names(VerdictColumns({"scan", image, "--only", "intact"})), intact);
    auto recoverable = intact;
    recoverable.insert({"part.bin", "photo.jpg"});
    EXPECT_EQ(names(VerdictColumns({"scan", "--only", "recoverable", image})), recoverable);
    EXPECT_EQ(names(VerdictColumns({"scan", image, "--check-content", "--only", "intact"})), intact);

    const auto plain = Lines(RunCommand(Cli, {"scan", image, "--only", "intact"}).out);
    ASSERT_GE(plain.size(), 3u);
    EXPECT_EQ(plain[plain.size() - 3], "Found 6 deleted files and 0 folders.");
    EXPECT_EQ(plain.back(), "Shown: 3 of them, the intact ones.");
    const auto json = RunCommand(Cli, {"scan", image, "--json", "--only", "recoverable"}).out;
    EXPECT_EQ(json.rfind("{\"drive\":\"C:\",\"deletedCount\":6,", 0), 0u) << json.substr(0, 60);
    EXPECT_EQ(json.substr(json.size() - 18), "],\"shownCount\":5}\n");

    for (const auto& bad : std::vector<std::vector<std::string>>{{"scan", image, "--only"},
                                                                  {"scan", image, "--only", "everything"},
                                                                  {"scan", image, "--only", "intact", "--only", "intact"}})
        EXPECT_EQ(RunCommand(Cli, bad).exitCode, 64) << bad.back();
}

// The JSON names the files that took a deleted file's clusters: live ones, and deleted
// ones written later.
TEST_F(VelmoraCliScan, JsonNamesTheRecordsThatHoldTheClusters)
{
    const auto result = RunCommand(Cli, {"scan", test::Fixture("verdict").ImagePath(), "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::regex part(R"re("name":"part\.bin","recordOffset":[0-9]+,"record":74,"size":32768,"created":"[^"]+",)re"
                          R"re("recoverability":\{"verdict":"partlyOverwritten","storedBytes":32768,"overwrittenBytes":12288,)re"
                          R"re("overwrittenPercent":38,"reason":null,"owners":\[\{"record":[0-9]+,"name":"new-part\.bin",)re"
                          R"re("firstCluster":[0-9]+,"clusters":3,"deleted":false\}\]\},"encrypted":false,"streams":\[\]\})re");
    EXPECT_TRUE(std::regex_search(result.out, part)) << result.out;
    const std::regex full(R"re("name":"full\.bin".*?"verdict":"overwritten","storedBytes":16384,"overwrittenBytes":16384,)re"
                          R"re("overwrittenPercent":100,"reason":null,"owners":\[\{"record":[0-9]+,"name":"new-full\.bin")re");
    EXPECT_TRUE(std::regex_search(result.out, full)) << result.out;
    const std::regex photo(R"re("name":"photo\.jpg".*?"verdict":"partlyOverwritten","storedBytes":12000,"overwrittenBytes":4096,)re"
                           R"re("overwrittenPercent":35,"reason":null,"owners":\[\{"record":76,"name":"cover\.pdf",)re"
                           R"re("firstCluster":[0-9]+,"clusters":1,"deleted":true\}\])re");
    EXPECT_TRUE(std::regex_search(result.out, photo)) << result.out;
}

TEST_F(VelmoraCliScan, AWarningGoesToStderrWithExitCode2)
{
    const auto result = RunCommand(Cli, {"scan", "/nonexistent.img", "--json"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Drive not found!\nNo such file or device: /nonexistent.img\n");
}

// A scratch folder of its own for a test, removed afterwards.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder()
    {
        char pattern[] = "/tmp/velmora-cli-XXXXXX";
        path = ::mkdtemp(pattern) ? pattern : "";
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
};

// The records the JSON listing names, in order.
std::vector<std::int64_t> ListedRecords(const std::string& json)
{
    std::vector<std::int64_t> records;
    for (std::size_t at = json.find("\"record\":"); at != std::string::npos; at = json.find("\"record\":", at + 1))
        records.push_back(std::stoll(json.substr(at + 9)));
    return records;
}

// An image cut short inside the MFT's first extent (the basic volume's records 0-123 lie
// from byte 16384 on): the note says so before the listing, the records past the end are
// counted as unreadable instead of scanned as zeros, every file before them is listed,
// and the exit code says the listing is not whole.
TEST_F(VelmoraCliScan, AnImageCutShortSaysWhichRecordsLiePastItsEnd)
{
    const ScratchFolder scratch;
    const std::string image = (scratch.path / "cut.img").string();
    const std::string sound = test::Fixture("basic").ImagePath();
    std::filesystem::copy_file(sound, image);
    std::filesystem::resize_file(image, 16384 + 80 * 1024);

    const std::string note = "92 of the MFT's 172 records lie past the end of the image (bytes 98304-143359, "
                             "3723264-3739647, 3936256-3952639, \u2026 of the volume); deleted files among them are "
                             "not listed.";
    const auto plain = RunCommand(Cli, {"scan", image});
    EXPECT_EQ(plain.exitCode, 3) << plain.err;
    EXPECT_EQ(plain.err, "The image is shorter than its volume: files whose data lies past its end are unreadable and "
                         "come back only in part.\nWarning: " + note + "\n");
    const auto lines = Lines(plain.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), note);

    const auto json = RunCommand(Cli, {"scan", image, "--json"});
    EXPECT_EQ(json.exitCode, 3);
    EXPECT_NE(json.out.find(",\"unreadableCount\":92,\"unreadable\":[{\"firstRecord\":80,\"lastRecord\":123,"
                            "\"firstByte\":98304,\"lastByte\":143359,\"reason\":\"pastDeviceEnd\"},{\"firstRecord\":124,"),
              std::string::npos)
        << json.out.substr(0, 400);
    std::vector<std::int64_t> expected;
    for (const std::int64_t record : ListedRecords(RunCommand(Cli, {"scan", sound, "--json"}).out))
        if (record < 80) expected.push_back(record);
    EXPECT_EQ(ListedRecords(json.out), expected);
    EXPECT_FALSE(expected.empty());

    // A file restored exactly from such a listing is no proof that every file came back:
    // the records past the end may have held the one wanted.
    const std::filesystem::path files = scratch.path / "files";
    std::filesystem::create_directory(files);
    const auto restore = RunCommand(Cli, {"restore", image, "--out", files.string(), "--folder", "C:\\", "--name",
                                          "small-note.txt"});
    EXPECT_EQ(restore.exitCode, 3) << restore.err;
    EXPECT_NE(restore.out.find("1 files restored exactly, 0 partly, 0 not restored"), std::string::npos) << restore.out;
    EXPECT_NE(restore.err.find(note), std::string::npos) << restore.err;
}

// `velmora-cli ARGS` under `ulimit -v KIB`.
test::CommandResult RunLimited(int kib, const std::string& args)
{
    return RunCommand("/bin/bash", {"-c", "ulimit -v " + std::to_string(kib) + " && exec " + Cli + " " + args});
}

// Under an address-space limit an MFT that does not fit is cut at its end, with the
// warning of an MFT too large for memory, and whatever else is refused ends with a word:
// never an abort. 40,000 records (40 MiB of MFT), a listed file every 500 records; the
// limits are set above what the program needs just to start on this machine.
TEST_F(VelmoraCliScan, UnderAMemoryLimitTheLoadIsCutNeverACrash)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than these limits leave";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) // clang's way of saying the same
    GTEST_SKIP() << "AddressSanitizer reserves more address space than these limits leave";
#endif
#endif
    int start = 8 * 1024; // KiB
    while (start < 512 * 1024 && RunLimited(start, "--version").exitCode != 0) start += 2 * 1024;
    ASSERT_LT(start, 512 * 1024) << "velmora-cli --version does not start under any limit";

    constexpr std::int64_t Records = 40'000, Every = 500;
    test::SyntheticVolume volume(Records, 1024, 512, 8);
    std::vector<std::int64_t> all;
    for (std::int64_t record = Every; record < Records; record += Every) {
        volume.File(record, 5, u"f" + std::u16string(1, static_cast<char16_t>(u'a' + record / Every % 26)) + u".txt", 10);
        all.push_back(record);
    }
    const ScratchFolder scratch;
    const std::string image = (scratch.path / "large.img").string();
    volume.WriteTo(image);

    for (const int more : {2 * 1024, 16 * 1024, 32 * 1024, 1024 * 1024}) {
        SCOPED_TRACE("ulimit -v " + std::to_string(start + more));
        const auto run = RunLimited(start + more, "scan " + image + " --json");
        ASSERT_TRUE(run.Exited()) << run.Describe();
        EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << run.err;
        const std::vector<std::int64_t> listed = ListedRecords(run.out);
        // The scan holds a few blocks of the MFT, never all 40 MiB of it: from 32 MiB above
        // a bare start the whole MFT is scanned.
        if (more >= 32 * 1024) {
            EXPECT_EQ(run.exitCode, 0) << "the MFT is read block by block: " << run.err;
            EXPECT_EQ(listed, all);
            continue;
        }
        if (run.exitCode == 1) {
            EXPECT_NE(run.err.find("velmora-cli: out of memory"), std::string::npos) << run.err;
            continue;
        }
        // With few parser threads, as on a machine of two processors, even a tight limit
        // may leave room for the whole scan.
        if (run.exitCode == 0) {
            EXPECT_EQ(listed, all);
            continue;
        }
        // A head of the list, and the warning says how much of the MFT was scanned: every
        // file before that is listed.
        ASSERT_EQ(run.exitCode, 3) << run.Describe();
        const std::regex cut("Warning: Only the first ([0-9]+) of the MFT's 40000 records fit in memory; the "
                             "records after them were not scanned\\.\n");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(run.err, match, cut)) << run.err;
        const std::int64_t scanned = std::stoll(match[1]);
        std::vector<std::int64_t> head;
        for (const std::int64_t record : all)
            if (record < scanned) head.push_back(record);
        EXPECT_EQ(listed, head);
    }
}

TEST(AppendJsonString, EscapesWhatJsonRequires)
{
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"C:\\Users\\", "\"C:\\\\Users\\\\\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {std::string("tab\there\nnul\0", 13), "\"tab\\u0009here\\u000anul\\u0000\""},
        {"naïve 日本", "\"naïve 日本\""},
    };
    for (const Case& c : cases) {
        std::string out;
        cli::AppendJsonString(out, c.text);
        EXPECT_EQ(out, c.json);
    }
}

} // namespace
} // namespace velmora
