#include "FakeDevices.h"
#include "FaultyFixture.h"
#include "FixtureManifest.h"
#include "ReasonPrinting.h"
#include "RunCommand.h"
#include "ScanRun.h"
#include "platform/FileVolumeDevice.h"
#include "scan/FileVerdict.h"
#include "scan/LoadedRecords.h"
#include "volume/AttributeWalk.h"
#include "volume/RecordLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <unistd.h>

namespace velmora {
namespace {

std::string SectionOf(const test::ManifestFile& file)
{
    std::string section = "C:" + file.Folder();
    std::replace(section.begin(), section.end(), '/', '\\');
    return section;
}

const test::ManifestFile& ManifestEntry(const test::FixtureManifest& fixture, const std::string& path)
{
    const auto found = std::find_if(fixture.files.begin(), fixture.files.end(),
                                    [&](const test::ManifestFile& f) { return f.path == path; });
    if (found == fixture.files.end()) throw std::runtime_error("not in the manifest: " + path);
    return *found;
}

Recoverability Judge(const test::ScanRun& run, const test::ManifestFile& file, const VerdictOptions& options = {})
{
    const auto listed = run.Entry(SectionOf(file), file.Name());
    if (!listed) throw std::runtime_error("not listed: " + file.path);
    return JudgeListedFile(run.state, listed->entry.RecordOffset, file.Name(), options);
}

// The verdict volume was filled to its last cluster before each deletion, so a file
// written after one took exactly the clusters the deletion freed.
struct Case {
    const char* path;
    Verdict verdict;        // from $Bitmap and the records in use
    Verdict checkedVerdict; // with the content check
    unsigned percent;
    std::uint64_t takenByDeleted = 0; // bytes in clusters a deleted file took later, which $Bitmap shows free
};

TEST(VerdictFixture, EachFileGetsTheVerdictItsClustersShow)
{
    const Case cases[] = {
        {"/Kept/left-alone.txt", Verdict::Intact, Verdict::Intact, 0},
        {"/Kept/note.txt", Verdict::Intact, Verdict::Intact, 0}, // resident
        {"/Taken/full.bin", Verdict::Overwritten, Verdict::Overwritten, 100},
        {"/Taken/part.bin", Verdict::PartlyOverwritten, Verdict::PartlyOverwritten, 38}, // 3 of 8 clusters
        // cover.pdf took its first cluster and was deleted in turn
        {"/Photos/photo.jpg", Verdict::PartlyOverwritten, Verdict::PartlyOverwritten, 35, 4096},
        {"/Photos/cover.pdf", Verdict::Intact, Verdict::Intact, 0},
    };
    const auto fixture = test::Fixture("verdict");
    test::ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    EXPECT_FALSE(run.state.BitmapProblem);
    ContentTypeChecker checker;
    ASSERT_TRUE(checker.Ready());
    VerdictOptions withContent;
    withContent.Content = &checker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const test::ManifestFile& file = ManifestEntry(fixture, c.path);
        const Recoverability judged = Judge(run, file);
        EXPECT_EQ(judged.Verdict, c.verdict) << judged.Reason;
        EXPECT_EQ(judged.OverwrittenPercent(), c.percent);
        // The Sleuth Kit's count of the bytes in allocated clusters, from the manifest.
        const std::string tsk = file.Value("overwritten-bytes");
        EXPECT_EQ(judged.OverwrittenBytes, (tsk.empty() ? 0 : std::stoull(tsk)) + c.takenByDeleted);
        EXPECT_EQ(judged.StoredBytes, static_cast<std::uint64_t>(file.size));
        const Recoverability checked = Judge(run, file, withContent);
        EXPECT_EQ(checked.Verdict, c.checkedVerdict) << checked.Reason;
        if (c.checkedVerdict == Verdict::ContentMismatch) {
            EXPECT_EQ(checked.Reason, (VerdictReason{.Why = VerdictWhy::FirstBytesOfType, .MimeType = "application/pdf"}));
        }
    }
}

// The verdict reads nothing of a file's data unless the content check asks for its first
// bytes; when that read fails or the image ends before them, the file is unreadable, not
// intact, and the reason says which and where.
TEST(VerdictFixture, AFileWhoseFirstBytesCannotBeReadIsUnreadable)
{
    struct FaultCase {
        const char* fault;
        bool imageEnds; // else a bad sector
        VerdictWhy reason;
    };
    const FaultCase cases[] = {
        {"a bad sector", false, VerdictWhy::FirstClusterUnreadable},
        {"an image that ends there", true, VerdictWhy::FirstClusterPastDeviceEnd},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.fault);
        test::FaultyFixture f("verdict");
        const test::ManifestFile& file = ManifestEntry(f.fixture, "/Kept/left-alone.txt");
        const RestoreItem item = f.Item(file);
        const std::uint64_t first = f.VolumeByte(item, 0);
        if (c.imageEnds) f.device->EndsAt = first;
        else f.device->BadRanges.push_back({first, first + 1});

        const std::uint64_t readsBefore = f.device->ReadsAnswered();
        EXPECT_EQ(Judge(f.run, file).Verdict, Verdict::Intact) << "without the content check nothing is read";
        EXPECT_EQ(f.device->ReadsAnswered(), readsBefore);

        ContentTypeChecker checker;
        VerdictOptions withContent;
        withContent.Content = &checker;
        const Recoverability checked = Judge(f.run, file, withContent);
        EXPECT_EQ(checked.Verdict, Verdict::Unreadable);
        EXPECT_EQ(checked.Reason, (VerdictReason{.Why = c.reason, .At = first}));
    }
}

// photo.jpg's first cluster holds cover.pdf's bytes: cover.pdf took it after photo.jpg
// was deleted, and was deleted in turn. Its verdict names that record; with the record
// wiped, nothing on the volume explains those bytes, and only the content check tells.
TEST(VerdictFixture, ClustersADeletedFileTookLaterAreNotIntact)
{
    const auto fixture = test::Fixture("verdict");
    const test::ManifestFile& photo = ManifestEntry(fixture, "/Photos/photo.jpg");
    const test::ManifestFile& cover = ManifestEntry(fixture, "/Photos/cover.pdf");
    VerdictOptions withOwners;
    withOwners.WithOwners = true;
    {
        test::ScanRun run;
        run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
        const Recoverability judged = Judge(run, photo, withOwners);
        ASSERT_EQ(judged.Owners.size(), 1u);
        EXPECT_EQ(judged.Owners[0].OwnerRecord, static_cast<std::uint64_t>(cover.record));
        EXPECT_TRUE(judged.Owners[0].Deleted);
        EXPECT_EQ(judged.Owners[0].Clusters.Count, 1u);
        const Recoverability later = Judge(run, cover, withOwners);
        EXPECT_EQ(later.Verdict, Verdict::Intact) << "the later file keeps the clusters";
        EXPECT_TRUE(later.Owners.empty());
    }
    struct Scratch {
        std::filesystem::path path = std::filesystem::temp_directory_path() / ("velmora-verdict-" + std::to_string(::getpid()));
        Scratch() { std::filesystem::create_directories(path); }
        ~Scratch() { std::filesystem::remove_all(path); }
    } folder;
    const std::string wiped = test::CopyWithRecordWiped(fixture, cover.record, folder.path.string());
    test::ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(wiped));
    EXPECT_FALSE(run.Entry("C:\\Photos\\", "cover.pdf"));
    EXPECT_EQ(Judge(run, photo).Verdict, Verdict::Intact);
    ContentTypeChecker checker;
    ASSERT_TRUE(checker.Ready());
    VerdictOptions withContent;
    withContent.Content = &checker;
    const Recoverability checked = Judge(run, photo, withContent);
    EXPECT_EQ(checked.Verdict, Verdict::ContentMismatch);
    EXPECT_EQ(checked.Reason, (VerdictReason{.Why = VerdictWhy::FirstBytesOfType, .MimeType = "application/pdf"}));
}

// What The Sleuth Kit reads as allocated (blkls -a) is what the scan's $Bitmap says,
// cluster by cluster, on every fixture volume.
TEST(VerdictFixture, BitmapAgreesWithTheSleuthKit)
{
    const std::string blkls = "/usr/bin/blkls";
    if (!std::filesystem::exists(blkls)) GTEST_SKIP() << "blkls (The Sleuth Kit) is not installed";
    for (const auto& fixture : test::AllFixtures()) {
        SCOPED_TRACE(fixture.volume);
        test::ScanRun run;
        run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
        ASSERT_FALSE(run.state.BitmapProblem);
        const VolumeBitmap& bitmap = run.state.Bitmap;
        ASSERT_EQ(bitmap.ClusterCount(), run.state.ScannedVolume.Geometry.ClusterCount());

        const auto listing = test::RunCommand(blkls, {"-a", "-l", fixture.ImagePath()});
        ASSERT_EQ(listing.exitCode, 0) << listing.err;
        std::vector<bool> allocated(bitmap.ClusterCount(), false);
        std::istringstream lines(listing.out);
        const std::regex line(R"(^([0-9]+)\|a$)");
        for (std::string text; std::getline(lines, text);) {
            std::smatch m;
            if (!std::regex_match(text, m, line)) continue;
            const auto cluster = std::stoull(m[1]);
            ASSERT_LT(cluster, allocated.size()) << "blkls lists a cluster past the volume";
            allocated[cluster] = true;
        }
        std::size_t differ = 0;
        for (std::uint64_t cluster = 0; cluster < allocated.size(); ++cluster)
            if ((bitmap.AllocatedIn({cluster, 1}) == 1) != allocated[cluster] && ++differ <= 5)
                ADD_FAILURE() << "cluster " << cluster << ": blkls says " << (allocated[cluster] ? "allocated" : "free");
        EXPECT_EQ(differ, 0u);
    }
}

// Where $Bitmap's record and data lie in the verdict image, found by the reader itself
// on an undamaged copy.
struct BitmapPlace {
    std::uint64_t recordOffset = 0; // in the image
    std::uint64_t firstByte = 0;    // of its data, in the image
    std::uint64_t dataBytes = 0;
};

BitmapPlace FindBitmap(const test::FixtureManifest& fixture)
{
    test::ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    const auto clusterBytes = static_cast<std::uint64_t>(fixture.bytesPerSector * fixture.sectorsPerCluster);
    BitmapPlace place;
    place.recordOffset = static_cast<std::uint64_t>(fixture.mftCluster) * clusterBytes + 6 * static_cast<std::uint64_t>(fixture.mftRecordSize);
    std::vector<std::byte> bitmapRecord;
    ReadLoadedRecord(run.state, 6, bitmapRecord);
    const LayoutResult layout = DecodeStreamLayout(bitmapRecord, 6, u"", LoadedRecordSource(run.state));
    EXPECT_EQ(layout.Problem, LayoutProblem::None);
    EXPECT_FALSE(layout.Layout.Runs.empty());
    if (!layout.Layout.Runs.empty()) place.firstByte = static_cast<std::uint64_t>(layout.Layout.Runs.front().LCN) * clusterBytes;
    place.dataBytes = static_cast<std::uint64_t>(layout.Layout.Size);
    return place;
}

std::vector<std::byte> ReadImage(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

// The offset of the first attribute of `type` in a record of the image, 0 when it has none.
std::size_t AttributeAt(std::span<const std::byte> record, std::uint32_t type)
{
    std::size_t found = 0;
    WalkAttributes(record, [&](const AttributeHeader& attribute) {
        if (attribute.Type == type) found = attribute.Position;
        return found == 0;
    });
    return found;
}

struct DamageCase {
    const char* behaviour;
    std::function<void(test::RecordingDevice&, const BitmapPlace&)> damage;
    BitmapProblem problem;
    std::optional<std::uint64_t> covered; // for Short: the clusters $Bitmap covers
};

// A $Bitmap that cannot be used leaves every file that no record in use claims Unknown,
// with the reason; the scan lists the same files, and what the records in use own still
// counts as overwritten.
TEST(VerdictFixture, DamagedBitmapMakesTheVerdictUnknownWithTheReason)
{
    const auto fixture = test::Fixture("verdict");
    const BitmapPlace place = FindBitmap(fixture);
    const auto clusterBytes = static_cast<std::uint64_t>(fixture.bytesPerSector * fixture.sectorsPerCluster);
    const std::uint64_t clusters = static_cast<std::uint64_t>(fixture.totalSectors / fixture.sectorsPerCluster);
    const DamageCase cases[] = {
        {"record 6 damaged",
         [](test::RecordingDevice& device, const BitmapPlace& at) {
             std::memcpy(device.Bytes().data() + at.recordOffset, "BAAD", 4);
         },
         BitmapProblem::RecordDamaged},
        {"short",
         [](test::RecordingDevice& device, const BitmapPlace& at) {
             const auto record = std::span(device.Bytes()).subspan(at.recordOffset, 1024);
             const std::size_t data = AttributeAt(record, AttributeType::Data);
             ASSERT_NE(data, 0u);
             // the data size: 16 bytes, 128 clusters
             for (std::size_t i = 0; i < 8; ++i)
                 record[data + AttributeField::RealSize + i] = std::byte{i == 0 ? std::uint8_t{16} : std::uint8_t{0}};
         },
         BitmapProblem::Short, 128},
        {"unreadable",
         [](test::RecordingDevice& device, const BitmapPlace& at) {
             device.refuse = [at](std::uint64_t offset, std::size_t size) {
                 return offset < at.firstByte + at.dataBytes && at.firstByte < offset + size;
             };
         },
         BitmapProblem::Unreadable},
    };
    test::ScanRun clean;
    clean.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    const auto cleanListing = clean.Listing();
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto device = std::make_shared<test::RecordingDevice>(ReadImage(fixture.ImagePath()));
        c.damage(*device, place);
        test::ScanRun run;
        run.Find(device);
        ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
        EXPECT_EQ(run.state.BitmapProblem.Problem, c.problem);
        EXPECT_EQ(run.state.BitmapProblem.VolumeClusters, clusters);
        if (c.covered) {
            EXPECT_EQ(run.state.BitmapProblem.At, *c.covered);
        }
        EXPECT_EQ(run.Listing().size(), cleanListing.size()) << "the scan goes on";

        const Recoverability alone = Judge(run, ManifestEntry(fixture, "/Kept/left-alone.txt"));
        EXPECT_EQ(alone.Verdict, Verdict::Unknown);
        EXPECT_EQ(alone.Reason, (VerdictReason{.Why = VerdictWhy::NoBitmap, .Bitmap = run.state.BitmapProblem}));
        EXPECT_EQ(Judge(run, ManifestEntry(fixture, "/Kept/note.txt")).Verdict, Verdict::Intact) << "resident";
        // new-full.bin and new-part.bin are in use and own what they took.
        EXPECT_EQ(Judge(run, ManifestEntry(fixture, "/Taken/full.bin")).Verdict, Verdict::Overwritten);
        const Recoverability part = Judge(run, ManifestEntry(fixture, "/Taken/part.bin"));
        EXPECT_EQ(part.Verdict, Verdict::PartlyOverwritten);
        EXPECT_EQ(part.OverwrittenBytes, 3 * clusterBytes);
    }
}

} // namespace
} // namespace velmora
