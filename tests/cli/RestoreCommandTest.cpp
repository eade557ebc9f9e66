/*
 * Runs the restore command on fixture volumes, altered copies and one volume built here, then
 * judges the result by its exit code, its messages, the optional report and the SHA-256 of the
 * files written. A test class gives each test a fresh temporary folder, which also takes altered
 * images and reports. Several tests run a scan first and use its listing to say what the restore
 * should do. Exit code 0 goes with a restore that has nothing to warn about, 3 with one where a
 * file is missing, incomplete or in doubt, 2 with an unusable source or destination, and 64 with
 * wrong arguments.
 */
#include "FixtureManifest.h"
#include "RunCommand.h"
#include "Sha256.h"
#include "SyntheticVolume.h"
#include "volume/RecordLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdlib.h>

namespace velmora {
namespace {

using test::RunCommand;

const std::string Cli = test::BinDir() + "/velmora-cli";

class VelmoraCliRestore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters in place, so it needs a buffer it
        // may change. The path is stored only after that succeeded.
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-cli-restore-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        out = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(out); }

    std::string Sha(const std::string& relative) const { return test::Sha256OfFile((out / relative).string()); }
    // Throws for an unknown path, so a mistyped name fails the test with its reason. The reference
    // points into the class's own manifest and stays valid for the length of the test.
    const test::ManifestFile& Manifest(const std::string& path) const
    {
        for (const auto& file : basic.files)
            if (file.path == path) return file;
        throw std::runtime_error("not in the manifest: " + path);
    }

    // The closing line of a restore in which every file came out exact.
    std::string Summary(std::size_t exact) const
    {
        // Ends with the resolved folder, so the folder must exist when this is called.
        return std::to_string(exact) + " files restored exactly, 0 partly, 0 not restored, into " +
               std::filesystem::canonical(out).string() + "\n";
    }

    std::filesystem::path out;
    test::FixtureManifest basic = test::Fixture("basic");
};

// Expects a scan that printed both closing lines: 12 lines mean 10 files, while fewer than 2 would
// wrap the unsigned result.
std::size_t ScanLines(const std::string& image)
{
    const auto scan = RunCommand(Cli, {"scan", image});
    // one line per file, then the count and the left-out line
    return static_cast<std::size_t>(std::count(scan.out.begin(), scan.out.end(), '\n')) - 2;
}

// Restores the whole volume and takes the number of files from a scan of the same image, so
// listing and restore have to agree. Standard error must stay empty.
TEST_F(VelmoraCliRestore, RestoresEveryListedFileInItsFolderPath)
{
    const auto result = RunCommand(Cli, {"restore", basic.ImagePath(), "--out", out.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, Summary(ScanLines(basic.ImagePath())));

    const std::string deep = "deep/l1/l2/l3/l4/l5/l6/l7/l8/";
    EXPECT_EQ(Sha(deep + "file.txt"), Manifest("/" + deep + "file.txt").sha256);
    EXPECT_EQ(Sha(deep + "big.bin"), Manifest("/" + deep + "big.bin").sha256);
    EXPECT_EQ(Sha("data/fragmented.log"), Manifest("/data/fragmented.log").sha256);
    EXPECT_EQ(Sha("small-note.txt"), Manifest("/small-note.txt").sha256);
    // The deleted folder whose record was reused is a lost folder.
    EXPECT_EQ(Sha("Folder 1/beach-day.txt"), Manifest("/Holiday Photos/beach-day.txt").sha256);
    EXPECT_EQ(Sha("Folder 1/album.txt"), Manifest("/Holiday Photos/album.txt").sha256);
    // The drive letter is not made into a folder; paths start directly below the destination.
    EXPECT_FALSE(std::filesystem::exists(out / "C:"));
}

TEST_F(VelmoraCliRestore, RestoresOneFolderFlatOrTheFilesNamed)
{
    const std::string folder = "C:\\deep\\l1\\l2\\l3\\l4\\l5\\l6\\l7\\l8";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> restored;
    };
    // The first two cases differ only in the closing backslash and must give the same files.
    // FILE.TXT must find file.txt, so names match without regard to case. The expected names are
    // in sorted order, as the folder's listing is sorted before the comparison.
    const Case cases[] = {
        {{"--folder", folder + "\\"}, {"big.bin", "file.txt"}},
        {{"--folder", folder}, {"big.bin", "file.txt"}},
        {{"--folder", folder, "--name", "FILE.TXT"}, {"file.txt"}},
        {{"--folder", "C:\\data\\", "--name", "fragmented.log", "--name", "sparse.bin"}, {"fragmented.log", "sparse.bin"}},
    };
    for (const Case& c : cases) {
        // The number of arguments tells apart the cases that name the same folder.
        SCOPED_TRACE(c.args[1] + " " + std::to_string(c.args.size()));
        // Starts each case from an empty folder; files left by the one before would show up among
        // the names.
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        std::vector<std::string> args{"restore", basic.ImagePath(), "--out", out.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = RunCommand(Cli, args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, Summary(c.restored.size()));
        std::vector<std::string> names;
        // Looks at one level only, and a subfolder would appear as a name too, so this also shows
        // that the files were written flat.
        for (const auto& entry : std::filesystem::directory_iterator(out)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.restored);
    }
    // The folder still holds what the last case wrote, the one that names fragmented.log.
    EXPECT_EQ(Sha("fragmented.log"), Manifest("/data/fragmented.log").sha256);
}

TEST_F(VelmoraCliRestore, ExitCodesTellWhatWentWrong)
{
    const std::string image = basic.ImagePath();
    const std::string dir = out.string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string errHas;
    };
    // With one name found and one not, the found file is still written and counted, hence
    // Summary(1) together with exit code 3. The usage cases cover a missing destination, source or
    // option value, a second source, --name without --folder, a repeated --out and an option
    // restore does not take.
    const Case cases[] = {
        {{"restore", image, "--out", dir + "/missing"}, 2, "", "Output folder not found: " + dir + "/missing\n"},
        {{"restore", image, "--out", image}, 2, "", "Output folder not found"},
        {{"restore", "/nonexistent.img", "--out", dir}, 2, "", "Drive not found!\n"},
        {{"restore", image, "--out", dir, "--folder", "C:\\nowhere"}, 3, "", "Folder not found: C:\\nowhere\\"},
        {{"restore", image, "--out", dir, "--folder", "C:\\data", "--name", "nothing.txt", "--name", "fragmented.log"},
         3, Summary(1), "nothing.txt"},
        {{"restore", image}, 64, "", "Usage:"},
        {{"restore", "--out", dir}, 64, "", "Usage:"},
        {{"restore", image, "--out"}, 64, "", "Usage:"},
        {{"restore", image, image, "--out", dir}, 64, "", "Usage:"},
        {{"restore", image, "--out", dir, "--name", "a.txt"}, 64, "", "Usage:"},
        {{"restore", image, "--out", dir, "--out", dir}, 64, "", "Usage:"},
        {{"restore", image, "--out", dir, "--json"}, 64, "", "Usage:"},
    };
    for (const Case& c : cases) {
        std::ostringstream trace;
        for (const auto& arg : c.args) trace << arg << ' ';
        SCOPED_TRACE(trace.str());
        const auto result = RunCommand(Cli, c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        // Standard output is compared whole, so a refused command must print nothing there;
        // standard error only has to contain the expected part.
        EXPECT_EQ(result.out, c.out);
        EXPECT_NE(result.err.find(c.errHas), std::string::npos) << result.err;
    }
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// Files whose clusters were taken before the scan are written as the clusters are, and
// the restore says how much was overwritten; intact ones come out byte exact.
TEST_F(VelmoraCliRestore, SaysWhichRestoredFilesWereOverwrittenBeforeTheScan)
{
    const auto fixture = test::Fixture("verdict");
    const std::string report = (out / "report.jsonl").string();
    // Restored files get a folder of their own, so the report beside it cannot be taken for one of
    // them.
    std::filesystem::create_directory(out / "files");
    const auto result = RunCommand(Cli, {"restore", fixture.ImagePath(), "--out", (out / "files").string(), "--report", report});
    EXPECT_EQ(result.exitCode, 3) << "not every file is what it was";
    const struct {
        const char* file;
        const char* note; // on stderr, and in the report
    } cases[] = {
        {"C:\\Taken\\full.bin", "restored, but 100% was overwritten before the scan"},
        {"C:\\Taken\\part.bin", "restored, but 38% was overwritten before the scan"},
        {"C:\\Photos\\photo.jpg", "restored, but 35% was overwritten before the scan"}, // by cover.pdf, deleted since
    };
    std::ifstream in(report);
    std::stringstream lines;
    lines << in.rdbuf();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_NE(result.err.find(std::string(c.file) + ": " + c.note + "\n"), std::string::npos) << result.err;
        std::string escaped = c.file;
        // Doubles each backslash as JSON does. The search goes on two characters later, past the
        // pair just made; one character later it would find the inserted backslash again and never
        // end. C:\Taken has its backslash at 2, so the next search starts at 4.
        for (std::size_t at = escaped.find('\\'); at != std::string::npos; at = escaped.find('\\', at + 2)) escaped.insert(at, "\\");
        const auto line = lines.str().find("{\"file\":\"" + escaped + "\"");
        ASSERT_NE(line, std::string::npos) << lines.str();
        EXPECT_NE(lines.str().find(std::string("\"note\":\"") + c.note + "\"", line), std::string::npos);
    }
    EXPECT_NE(result.out.find("3 of the restored files were overwritten before the scan"), std::string::npos) << result.out;
    for (const auto& file : fixture.files) {
        // Files the manifest marks as changed are the ones the notes above are about; the rest
        // must match their recorded hash and must not carry such a note.
        if (file.Changed()) continue;
        EXPECT_EQ(test::Sha256OfFile((out / "files" / file.path.substr(1)).string()), file.sha256) << file.path;
        EXPECT_EQ(result.err.find(file.path.substr(file.path.rfind('/') + 1) + ": restored, but"), std::string::npos);
    }

    // With cover.pdf's record wiped, nothing claims photo.jpg's first cluster: only its
    // content tells.
    const std::string wiped = test::CopyWithRecordWiped(fixture, 76, out.string());
    // A second folder keeps the files of the first restore out of the way of this one.
    std::filesystem::create_directory(out / "again");
    const auto again = RunCommand(Cli, {"restore", wiped, "--out", (out / "again").string()});
    EXPECT_EQ(again.exitCode, 3);
    EXPECT_NE(again.err.find("C:\\Photos\\photo.jpg: restored, but its first bytes are not of the type its name says\n"),
              std::string::npos)
        << again.err;
}

// The value that follows `field` in the first JSON object after the one naming `name`.
std::string FieldAfterName(const std::string& json, const std::string& name, const std::string& field)
{
    const auto at = json.find("\"name\":\"" + name + "\"");
    if (at == std::string::npos) return "<no entry>";
    const auto value = json.find("\"" + field + "\":", at);
    if (value == std::string::npos) return "<no field>";
    // Skips the field's name, its two quotes and the colon: for encrypted that is 9 + 3 = 12
    // characters, which lands on the value.
    const auto start = value + field.size() + 3;
    return json.substr(start, json.find_first_of(",}", start) - start);
}

// Gives paths relative to the folder and leaves folders out. Being a set, it can be compared whole
// without regard to the order in which the file system lists entries.
std::set<std::string> FilesUnder(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

// An EFS file's clusters hold ciphertext: the scan lists it and says it is encrypted,
// the restore writes nothing for it and says why. Either mark makes a file encrypted:
// the file attributes of $STANDARD_INFORMATION or the flags of its $DATA.
TEST_F(VelmoraCliRestore, AnEncryptedFileIsListedAsSuchAndNotWritten)
{
    using test::RecordBuilder;
    const auto deleted = [] { RecordBuilder record(1024); record.Sequence(2); return record; };
    const std::vector<std::byte> text(40, std::byte{'x'});
    test::SyntheticVolume volume;
    RecordBuilder both = deleted();
    both.StandardInformation(test::WinterNoonUtc, EncryptedFileAttribute).FileName(5, 5, u"both.efs")
        .NonResident(AttributeType::Data, 512, test::Bytes({0x11, 0x01, 0x40, 0x00})).LastAttributeFlags(EncryptedAttributeFlag);
    RecordBuilder dataFlag = deleted();
    dataFlag.StandardInformation(test::WinterNoonUtc).FileName(5, 5, u"data-flag.efs")
        .NonResident(AttributeType::Data, 512, test::Bytes({0x11, 0x01, 0x41, 0x00})).LastAttributeFlags(EncryptedAttributeFlag);
    // Marked only in its file attributes, with ordinary text held in the record itself: the mark
    // alone has to be enough for the restore to refuse it.
    RecordBuilder infoFlag = deleted();
    infoFlag.StandardInformation(test::WinterNoonUtc, EncryptedFileAttribute).FileName(5, 5, u"info-flag.efs").Resident(AttributeType::Data, text);
    // The counterpart without either mark; it shows that the refusal does not reach files that are
    // not encrypted.
    RecordBuilder plain = deleted();
    plain.StandardInformation(test::WinterNoonUtc).FileName(5, 5, u"plain.txt").Resident(AttributeType::Data, text);
    volume.Record(40, both).Record(41, dataFlag).Record(42, infoFlag).Record(43, plain);
    const std::string image = (out / "volume.img").string();
    volume.WriteTo(image);
    const std::string encrypted[] = {"both.efs", "data-flag.efs", "info-flag.efs"};

    const auto json = RunCommand(Cli, {"scan", image, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto plainScan = RunCommand(Cli, {"scan", image});
    for (const auto& name : encrypted) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FieldAfterName(json.out, name, "encrypted"), "true");
        // The tabs on both sides make sure the name is matched as a whole column.
        EXPECT_NE(plainScan.out.find("\t" + name + "\t"), std::string::npos) << plainScan.out;
        const auto line = plainScan.out.substr(plainScan.out.find("\t" + name + "\t"));
        // Cuts the text at the end of the line, so that the mark of a following file cannot
        // satisfy the check.
        EXPECT_NE(line.substr(0, line.find('\n')).find(", encrypted (EFS)"), std::string::npos) << line;
    }
    EXPECT_EQ(FieldAfterName(json.out, "plain.txt", "encrypted"), "false");
    const auto plainLine = plainScan.out.substr(plainScan.out.find("plain.txt"));
    EXPECT_EQ(plainLine.substr(0, plainLine.find('\n')).find("encrypted"), std::string::npos);

    std::filesystem::create_directory(out / "files");
    const std::string report = (out / "report.jsonl").string();
    const auto result = RunCommand(Cli, {"restore", image, "--out", (out / "files").string(), "--report", report});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, "1 files restored exactly, 0 partly, 3 not restored, into " +
                              std::filesystem::canonical(out / "files").string() + "\n");
    // Compares the whole set, so even an empty file left behind for one of the refused names would
    // fail here.
    EXPECT_EQ(FilesUnder(out / "files"), std::set<std::string>{"plain.txt"});
    std::ifstream in(report);
    std::stringstream lines;
    lines << in.rdbuf();
    const std::string why = "encrypted (EFS); only Windows with the owner's key can read it";
    for (const auto& name : encrypted) {
        SCOPED_TRACE(name);
        EXPECT_NE(result.err.find("Not restored: C:\\" + name + ": " + why + "\n"), std::string::npos) << result.err;
        // The backslash appears twice in the text searched for, since the report holds it escaped
        // as JSON.
        const auto line = lines.str().find("{\"file\":\"C:\\\\" + name + "\"");
        ASSERT_NE(line, std::string::npos) << lines.str();
        const auto lineText = lines.str().substr(line, lines.str().find('\n', line) - line);
        EXPECT_NE(lineText.find("\"outcome\":\"not restored\",\"reason\":\"" + why + "\""), std::string::npos) << lineText;
    }
}

// The report's lines, one per file.
std::vector<std::string> ReportLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Counts lines and not occurrences: a line that holds the text twice still counts once, which fits
// a report with one line per file.
std::size_t CountOf(const std::vector<std::string>& lines, const std::string& part)
{
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// Without a $Bitmap the scan could use, a file restored from its record is still what its
// clusters held at the scan, but nothing says those clusters were still its own: the
// restore says so once, each such file's report says so, and the exit code is 3.
TEST_F(VelmoraCliRestore, ARestoreWithoutABitmapSaysItsFilesCouldNotBeJudged)
{
    const auto fixture = test::Fixture("verdict");
    const std::string image = (out / "no-bitmap.img").string();
    // Spoils the signature of record 6, the $Bitmap record, in a copy; the rest of the volume can
    // still be compared with the manifest.
    fixture.WriteCopyWithSignature(6, test::BadRecordSignature, image);
    const std::string report = (out / "report.jsonl").string();
    std::filesystem::create_directory(out / "files");
    const auto result = RunCommand(Cli, {"restore", image, "--out", (out / "files").string(), "--report", report});
    EXPECT_EQ(result.exitCode, 3) << result.err;

    const auto lines = ReportLines(report);
    // Counted in the report and then expected in the warning on standard error, so the two outputs
    // have to agree on the number.
    const std::size_t unjudged = CountOf(lines, "\"verdict\":\"unknown\"");
    // Without at least one such file the warning's text would be checked for a count of 0.
    EXPECT_GT(unjudged, 0u);
    EXPECT_NE(result.err.find("Warning: " + std::to_string(unjudged) +
                              " restored files could not be judged (record 6 ($Bitmap) is damaged): they hold what their "
                              "clusters held at the scan, but those clusters may belong to other files now.\n"),
              std::string::npos)
        << result.err;
    const auto alone = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("{\"file\":\"C:\\\\Kept\\\\left-alone.txt\"", 0) == 0;
    });
    ASSERT_NE(alone, lines.end());
    EXPECT_NE(alone->find("\"outcome\":\"exact\""), std::string::npos) << *alone;
    // Nothing found overwritten is reported as 0 percent, yet the verdict stays unknown: without
    // $Bitmap the absence of another owner proves nothing.
    EXPECT_NE(alone->find("\"verdict\":\"unknown\",\"overwrittenPercent\":0,\"note\":\"restored, but whether another "
                          "file took its clusters before the scan is not known: record 6 ($Bitmap) is damaged\""),
              std::string::npos)
        << *alone;
    // The bytes are the same as with a $Bitmap; what the records in use own still shows.
    EXPECT_NE(result.err.find("C:\\Taken\\part.bin: restored, but 38% was overwritten before the scan\n"), std::string::npos);
    for (const auto& file : fixture.files) {
        if (file.Changed()) continue;
        EXPECT_EQ(test::Sha256OfFile((out / "files" / file.path.substr(1)).string()), file.sha256) << file.path;
    }

    // One such file alone is enough for exit code 3; with $Bitmap the same file exits 0.
    for (const std::string& source : {image, fixture.ImagePath()}) {
        SCOPED_TRACE(source);
        std::filesystem::remove_all(out / "files");
        std::filesystem::create_directory(out / "files");
        const auto alone = RunCommand(Cli, {"restore", source, "--out", (out / "files").string(), "--folder", "C:\\Kept",
                                            "--name", "left-alone.txt"});
        EXPECT_EQ(alone.exitCode, source == image ? 3 : 0) << alone.err;
        EXPECT_EQ(alone.err.find("1 restored files could not be judged") != std::string::npos, source == image) << alone.err;
    }
}

// A write that fails ends the restore; the report still holds one line per file asked
// for, and those never tried say that the restore stopped, and why.
TEST_F(VelmoraCliRestore, AReportHoldsEveryFileAskedForWhenWritingFails)
{
    const std::string report = (out / "report.jsonl").string();
    std::filesystem::create_directory(out / "files");
    // Files may not grow past 200 blocks (100 or 200 KiB, by the shell's unit): the 1 MiB
    // sparse.bin cannot be written, the files before it can; SIGXFSZ is ignored, so the
    // write fails with EFBIG instead of ending the program.
    const auto result = RunCommand("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 200 && exec \"$0\" \"$@\"", Cli, "restore",
                                               basic.ImagePath(), "--out", (out / "files").string(), "--report", report});
    EXPECT_EQ(result.exitCode, 3) << result.Describe();
    const std::string problem = "Writing data/sparse.bin failed: File too large";
    EXPECT_NE(result.err.find(problem + "\n"), std::string::npos) << result.err;

    const auto lines = ReportLines(report);
    // The report must be as long as the scan's listing, although the restore stopped before its
    // end.
    EXPECT_EQ(lines.size(), ScanLines(basic.ImagePath()));
    const std::size_t notReached =
        CountOf(lines, "\"outcome\":\"not restored\",\"reason\":\"not reached: the restore stopped: " + problem + "\"");
    // If sparse.bin were the last file, no line could say that it was never reached, and the
    // checks around this one would show nothing.
    EXPECT_GT(notReached, 0u) << "sparse.bin is not the last file";
    EXPECT_NE(result.err.find(std::to_string(notReached) + " more files were not restored.\n"), std::string::npos) << result.err;
    EXPECT_EQ(CountOf(lines, "{\"file\":\"C:\\\\data\\\\sparse.bin\""), 1u);
    // Accounts for every line: the files written before the failure, those never tried, and the
    // one whose writing failed.
    EXPECT_EQ(CountOf(lines, "\"outcome\":\"exact\"") + notReached + 1, lines.size());
}

// Two former folders whose names are taken by files in the destination get a folder each.
TEST_F(VelmoraCliRestore, FoldersWhoseNamesAreTakenByFilesGetOneSubstituteEach)
{
    // Plain files under the names of two top-level folders of the volume, which then cannot be
    // created there.
    std::ofstream(out / "deep") << "a file";
    std::ofstream(out / "data") << "another file";
    const auto result = RunCommand(Cli, {"restore", basic.ImagePath(), "--out", out.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string deepFile = "l1/l2/l3/l4/l5/l6/l7/l8/big.bin";
    // The test does not assume which folder is restored first. It looks for big.bin to learn which
    // substitute took the place of deep, and expects data in the other one.
    const bool deepFirst = std::filesystem::exists(out / "Restored folder 1" / deepFile);
    const std::filesystem::path deep = out / (deepFirst ? "Restored folder 1" : "Restored folder 1 (2)");
    const std::filesystem::path data = out / (deepFirst ? "Restored folder 1 (2)" : "Restored folder 1");
    EXPECT_EQ(test::Sha256OfFile((deep / deepFile).string()), Manifest("/deep/" + deepFile).sha256);
    EXPECT_EQ(test::Sha256OfFile((data / "fragmented.log").string()), Manifest("/data/fragmented.log").sha256);
    // The complete set shows that both files of data share one substitute and that nothing from
    // deep was mixed in.
    EXPECT_EQ(FilesUnder(data), (std::set<std::string>{"fragmented.log", "sparse.bin"}));
    EXPECT_FALSE(std::filesystem::exists(out / "Restored folder 1 (3)"));
}

// Named streams are listed with their file and written beside it only when asked.
TEST_F(VelmoraCliRestore, NamedStreamsAreListedAndWrittenBesideTheirFileWhenAsked)
{
    ASSERT_FALSE(basic.streams.empty());
    const test::ManifestStream& stream = basic.streams.front();
    // The manifest lists streams apart from files, so the owner is found through the record number
    // both carry.
    const test::ManifestFile* owner = nullptr;
    for (const auto& file : basic.files)
        if (file.record == stream.record) owner = &file;
    ASSERT_NE(owner, nullptr);

    const auto json = RunCommand(Cli, {"scan", basic.ImagePath(), "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto entry = json.out.find("\"name\":\"" + owner->Name() + "\"");
    ASSERT_NE(entry, std::string::npos);
    // Takes up to 200 characters from the first "streams" after the file's name and compares their
    // beginning. The expected text closes both the list and the file's object, so a second stream
    // would fail.
    EXPECT_EQ(json.out.substr(json.out.find("\"streams\":", entry), 200).rfind(
                  "\"streams\":[{\"name\":\"" + stream.name + "\",\"size\":" + std::to_string(stream.size) + "}]}", 0),
              0u);
    // A file without named streams still has the field, as an empty list.
    EXPECT_EQ(FieldAfterName(json.out, "fragmented.log", "streams"), "[]");

    // Turns the manifest's path into the form --folder takes, with the drive in front and
    // backslashes between the parts.
    std::string folder = "C:" + owner->Folder();
    std::replace(folder.begin(), folder.end(), '/', '\\');
    // Both rounds start from an empty folder and differ only in the option, so the extra file can
    // come from nothing else.
    for (const bool streams : {false, true}) {
        SCOPED_TRACE(streams ? "with --streams" : "without");
        std::filesystem::remove_all(out / "files");
        std::filesystem::create_directory(out / "files");
        std::vector<std::string> args = {"restore", basic.ImagePath(), "--out", (out / "files").string(),
                                         "--folder", folder, "--name", owner->Name()};
        if (streams) args.push_back("--streams");
        const auto result = RunCommand(Cli, args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::string beside = owner->Name() + ":" + stream.name;
        std::set<std::string> expected = {owner->Name()};
        if (streams) expected.insert(beside);
        // Comparing the complete set covers both directions: the stream must be there when asked
        // for and must be absent otherwise.
        EXPECT_EQ(FilesUnder(out / "files"), expected);
        EXPECT_EQ(test::Sha256OfFile((out / "files" / owner->Name()).string()), owner->sha256);
        if (streams) {
            EXPECT_EQ(test::Sha256OfFile((out / "files" / beside).string()), stream.sha256);
        }
    }
}

// An image cut short, as `head -c 24M` leaves the restore volume: the scan calls the files
// whose clusters lie past its end unreadable, the restore writes them in part and names
// the stretches the image lacks, the others come out exact, and the exit code is 3.
TEST_F(VelmoraCliRestore, AnImageCutShortRestoresInPartAndSaysWhy)
{
    const auto fixture = test::Fixture("restore");
    const std::filesystem::path image = out / "cut.img";
    // Works on a copy, because the next line shortens the file in place; 24u << 20 is 25165824
    // bytes.
    std::filesystem::copy_file(fixture.ImagePath(), image);
    std::filesystem::resize_file(image, 24u << 20);

    const auto scan = RunCommand(Cli, {"scan", image.string()});
    // Scanning a shortened image is a success: what is out of reach shows in each file's verdict,
    // and only the restore below turns it into exit code 3.
    EXPECT_EQ(scan.exitCode, 0) << scan.err;
    // The verdict is the last column.
    const auto lineOf = [&](const std::string& name) {
        const auto at = scan.out.find("\t" + name + "\t");
        return at == std::string::npos ? std::string() : scan.out.substr(at, scan.out.find('\n', at) - at);
    };
    EXPECT_TRUE(lineOf("noise.bin").ends_with("\tunreadable: 151552 of its 151552 bytes lie past the end of the image or disk"))
        << scan.out;
    EXPECT_TRUE(lineOf("story.txt").ends_with("\tintact")) << scan.out;

    const std::string report = (out / "report.jsonl").string();
    std::filesystem::create_directory(out / "files");
    const auto restore = RunCommand(Cli, {"restore", image.string(), "--out", (out / "files").string(), "--report", report});
    EXPECT_EQ(restore.exitCode, 3) << "not every file came out exact";
    EXPECT_NE(restore.err.find("noise.bin: bytes 0-149999 are zeros: the image or disk ends before these bytes"),
              std::string::npos)
        << restore.err;
    std::ifstream in(report);
    std::stringstream json;
    json << in.rdbuf();
    const auto noise = json.str().find("{\"file\":\"C:\\\\Packed\\\\noise.bin\"");
    ASSERT_NE(noise, std::string::npos) << json.str();
    // Cuts out the one report line about noise.bin, so outcome, verdict and stretches all have to
    // belong to that file.
    const std::string line = json.str().substr(noise, json.str().find('\n', noise) - noise);
    EXPECT_NE(line.find("\"outcome\":\"partial\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"verdict\":\"unreadable\""), std::string::npos) << line;
    // The same stretch as on standard error in another form: offset 0 and length 150000 are bytes
    // 0 to 149999.
    EXPECT_NE(line.find("\"zeros\":[{\"offset\":0,\"length\":150000,\"why\":\"the image or disk ends before these "
                        "bytes\"}]"),
              std::string::npos)
        << line;
    for (const char* path : {"/Packed/story.txt", "/Packed/tiny.txt"}) {
        // Both paths have to be in the manifest of the restore fixture, as the search result is
        // dereferenced straight away.
        const auto& file = *std::find_if(fixture.files.begin(), fixture.files.end(),
                                         [&](const test::ManifestFile& f) { return f.path == path; });
        EXPECT_EQ(test::Sha256OfFile((out / "files" / file.path.substr(1)).string()), file.sha256) << path;
    }
}

} // namespace
} // namespace velmora
