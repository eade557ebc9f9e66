/*
 * Runs whole restores against a simulated volume and checks both the files that appear and the
 * report on each item. A RestoreScene brings together the scan state, the device, the host and a
 * temporary output folder: a test lists MFT records, names them in RestoreItems and calls Restore.
 * The device's byteAt and refuse and the host's onPump have to be set before that call, since they
 * decide what reads return and what happens between pieces. Outcomes and reports come back in the
 * order of the items. ScanActive is shared by both sides: a pump callback lowers it to stop a
 * restore, and the restore lowers it when it ends.
 */
#include "ReasonPrinting.h"
#include "RestoreFixture.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora {
namespace {

using test::RestoreScene;
// Runs are given as first cluster and cluster count, file sizes and device offsets in bytes; this
// constant converts between them.
constexpr std::uint64_t Cluster = RestoreScene::ClusterBytes;

TEST(RestoreEngine, TheGaugeStepsByItemsHandled)
{
    RestoreScene scene;
    std::vector<RestoreItem> items;
    // The digit is made by adding i to '0', which works for 0 to 9 only, so the loop cannot grow
    // past ten files.
    for (int i = 0; i < 10; ++i) scene.ListResident(30 + i, u"file" + std::u16string(1, u'0' + i) + u".txt", "data");
    // Three of the ten rows checked.
    for (int row : {2, 5, 9}) items.push_back(RestoreScene::Item(u"file" + std::u16string(1, u'0' + row) + u".txt", row));

    const auto result = scene.Restore(items);
    // The gauge is set before each item to the share already handled, rounded down: 0 of 3, 1 of 3
    // and 2 of 3 give 0, 33 and 66. Neither the ten listed rows nor the row numbers 2, 5 and 9
    // enter into it.
    EXPECT_EQ(scene.host.gauge, (std::vector<int>{0, 33, 66}));
    EXPECT_EQ(result.Restored, 3);
    EXPECT_FALSE(result.WriteFailed);
    EXPECT_FALSE(result.Stopped);
    EXPECT_FALSE(scene.state.ScanActive) << "the restore lowers ScanActive at its end";
    EXPECT_EQ(test::FolderNames(scene.out.Path()), (std::vector<std::string>{"file2.txt", "file5.txt", "file9.txt"}));
}

// Every pump of a restore goes through its one Progress, the stream writer's too: under an
// interval that never passes, a restore of files in several pieces pumps not once.
TEST(RestoreEngine, PumpsOnlyThroughItsProgress)
{
    using namespace std::chrono_literals;
    // With 0 ms each request to pump gets through; an hour cannot pass during the test, so a
    // single pump there must have bypassed Progress.
    for (const std::chrono::milliseconds interval : {0ms, std::chrono::milliseconds(1h)}) {
        SCOPED_TRACE(interval.count());
        RestoreScene scene;
        scene.host.pumpInterval = interval;
        scene.ListResident(39, u"small.txt", "small");
        // The size is an exact multiple of the piece and the run covers it exactly, so the file is
        // written in three pieces.
        scene.ListRuns(40, u"pieces.bin", 3 * RestorePieceBytes, {{10, 3 * RestorePieceBytes / Cluster}});
        const auto result = scene.Restore({RestoreScene::Item(u"small.txt", 1), RestoreScene::Item(u"pieces.bin", 2)});
        EXPECT_EQ(result.Restored, 2);
        if (interval == 1h) EXPECT_EQ(scene.host.pumps, 0u);
        else EXPECT_GE(scene.host.pumps, 2u + 3u) << "a pump per item and per piece";
    }
}

// How the runs of a non-resident file become its output.
TEST(RestoreEngine, WritesTheRunsUpToTheFileSize)
{
    struct Case {
        const char* what;
        std::uint64_t size;
        std::vector<DataRun> runs;
        std::uint64_t refusedByte; // 0: every read succeeds; else every read that covers it fails
        // A function, because the expected bytes come from the scene's volume, and each case gets
        // its scene only inside the loop.
        std::function<std::string(const RestoreScene&)> expected;
        std::vector<ZeroRange> zeros = {}; // none: the output is exact
        std::uint64_t untouchedCluster = 0; // 0: no check
    };
    // The size decides how much of the runs is used. With 5000 bytes the two clusters at 10 hold
    // 8192, so the run at 20 is not needed and must not be read. With too few runs the file still
    // gets its full size: Cluster + 10 bytes with one usable cluster end in 10 zeros, reported as
    // MissingRuns, and the run at 14 after the empty one is not used.
    const Case cases[] = {
        {"3000 bytes in one 4096-byte cluster", 3000, {{10, 1}}, 0,
         [](const RestoreScene& s) { return s.VolumeBytes(10, 3000); }},
        {"the last run ends past the size, another run follows", 5000, {{10, 2}, {20, 1}}, 0,
         [](const RestoreScene& s) { return s.VolumeBytes(10, 5000); }, {}, 20},
        {"fragments in run-list order", 3 * Cluster, {{30, 1}, {10, 2}}, 0,
         [](const RestoreScene& s) { return s.VolumeBytes(30, Cluster) + s.VolumeBytes(10, 2 * Cluster); }},
        {"a sector whose read fails is zeros in its place, the rest of its run is read around it", 2 * Cluster,
         {{10, 1}, {11, 1}}, 10 * Cluster,
         [](const RestoreScene& s) { return std::string(512, '\0') + s.VolumeBytes(10, 2 * Cluster).substr(512); },
         {{0, 512, ZeroReason::UnreadableSectors}}},
        {"a bad sector inside a run", 2 * Cluster, {{10, 2}}, 10 * Cluster + 1000,
         [](const RestoreScene& s) {
             // Byte 1000 of the run lies in its second sector, bytes 512 to 1023. So 512 good
             // bytes come first, then a sector of zeros, and the volume's bytes go on from 1024.
             return s.VolumeBytes(10, 512) + std::string(512, '\0') + s.VolumeBytes(10, 2 * Cluster).substr(1024);
         },
         {{512, 512, ZeroReason::UnreadableSectors}}},
        {"a run list broken by a run of no clusters ends there", Cluster + 10, {{12, 1}, {10, 0}, {14, 1}}, 0,
         [](const RestoreScene& s) { return s.VolumeBytes(12, Cluster) + std::string(10, '\0'); },
         {{Cluster, 10, ZeroReason::MissingRuns}}},
        {"runs shorter than the size leave zeros up to it", 3 * Cluster, {{10, 1}}, 0,
         [](const RestoreScene& s) { return s.VolumeBytes(10, Cluster) + std::string(2 * Cluster, '\0'); },
         {{Cluster, 2 * Cluster, ZeroReason::MissingRuns}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreScene scene;
        scene.ListRuns(40, u"data.bin", c.size, c.runs);
        if (c.refusedByte != 0)
            scene.device->refuse = [&](std::uint64_t offset, std::size_t size) {
                // A read fails as a whole if it covers the refused byte, however large it is. The
                // good sectors around it can therefore be had only by reading again in smaller
                // parts that leave the bad sector out.
                return offset <= c.refusedByte && c.refusedByte < offset + size;
            };

        const auto result = scene.Restore({RestoreScene::Item(u"data.bin")});
        EXPECT_EQ(result.Outcomes(), (std::vector<ItemOutcome>{c.zeros.empty() ? ItemOutcome::Exact : ItemOutcome::Partial}));
        EXPECT_EQ(result.Reports[0].Zeros, c.zeros);
        const std::string output = scene.Output("data.bin");
        EXPECT_EQ(output.size(), c.expected(scene).size());
        // Compared inside EXPECT_TRUE, so that a mismatch does not print two binary strings; the
        // check before it reports the sizes.
        EXPECT_TRUE(output == c.expected(scene));
        for (const auto& read : scene.device->reads) {
            // Reads have to cover whole sectors even when the file does not end on one: 3000 bytes
            // need six sectors, 3072 bytes, of which the last 72 must not reach the output.
            EXPECT_EQ(read.size % 512, 0u);
            if (c.untouchedCluster != 0) {
                EXPECT_LT(read.offset, c.untouchedCluster * Cluster);
            }
        }
    }
}

// Enough of a PNG file for libmagic to tell its type.
std::string PngStart()
{
    // The length is passed because the literal contains zero bytes. The 33 bytes are the 8-byte
    // signature and the 25-byte IHDR chunk: length, type, 13 bytes of data and checksum.
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xff\x61", 33);
}

// Every written file whose clusters look free has its first bytes checked against the
// type its name says, as written: no second read of the volume, a first cluster that
// could not be read makes it unreadable, and with many files in flight each gets its own
// answer.
TEST(RestoreEngine, TheContentCheckJudgesTheBytesWrittenOfEachFile)
{
    RestoreScene scene;
    // 512 bytes of bitmap with 8 clusters each make the 4096 clusters; a zero bit means free.
    // Clusters in use would keep the content check from being made.
    scene.state.Bitmap = VolumeBitmap(std::vector<std::uint8_t>(512, 0), 4096); // every cluster free
    constexpr std::uint64_t pictureCluster = 300;
    const std::string png = PngStart();
    scene.device->byteAt = [&](std::uint64_t offset) {
        // For offsets before the picture this subtraction wraps to a huge value, which is why the
        // comparison with the picture's start comes first in the condition below.
        const std::uint64_t at = offset - pictureCluster * Cluster;
        return offset >= pictureCluster * Cluster && at < png.size() ? png[at] : test::PatternByte(offset);
    };
    struct Expected {
        std::u16string key;
        Verdict verdict;
        VerdictReason reason;
    };
    std::vector<Expected> expected;
    std::vector<RestoreItem> items;
    // Adds to both lists at once, so that expected[i], items[i] and result.Reports[i] speak of the
    // same file. A file whose clusters get a Verdict::Intact has an empty reason.
    const auto add = [&](std::int64_t record, const std::u16string& key, Verdict verdict, VerdictReason reason = {}) {
        expected.push_back({key, verdict, std::move(reason)});
        items.push_back(RestoreScene::Item(key, record));
    };
    scene.ListRuns(2, u"picture.png", 2 * Cluster, {{static_cast<std::int32_t>(pictureCluster), 2}});
    add(2, u"picture.png", Verdict::Intact);
    scene.ListRuns(3, u"noise.jpg", Cluster, {{20, 1}});
    add(3, u"noise.jpg", Verdict::ContentMismatch,
        {.Why = VerdictWhy::FirstBytesOfType, .MimeType = "application/octet-stream"});
    scene.ListRuns(4, u"noise.bin", Cluster, {{21, 1}}); // a name of no known type
    add(4, u"noise.bin", Verdict::Intact);
    scene.ListRuns(5, u"unread.jpg", Cluster, {{22, 1}});
    // Refuses just the reads that start at cluster 22. The sectors after the first can still be
    // read, so the file is written with zeros at its start and counts as Partial, not as lost.
    scene.device->refuse = [](std::uint64_t offset, std::size_t) { return offset == 22 * Cluster; };
    add(5, u"unread.jpg", Verdict::Unreadable, {.Why = VerdictWhy::FirstClusterUnreadable});
    // More files than may wait for a check: some are checked on the restore's own thread.
    for (int round = 0; round < 4; ++round) {
        // Starts at 6 because records 2 to 5 are taken by the files above. Every third record
        // holds a picture, so right and wrong contents alternate in the queue and a swapped answer
        // would show.
        for (int i = 6; i < RestoreScene::MFTRecords; ++i) {
            const bool picture = i % 3 == 0;
            const std::u16string key = u"file" + FromUtf8(std::to_string(i)) + u".png";
            // Records are listed in the first round only. Later rounds restore the same entries
            // again, and since an existing file is not replaced, each copy gets a numbered name of
            // its own.
            if (round == 0) scene.ListResident(i, key, picture ? png : "plain words, no picture at all " + std::to_string(i));
            if (picture) add(i, key, Verdict::Intact);
            // plain text is told from a picture without libmagic, which names no type then
            else add(i, key, Verdict::ContentMismatch, {.Why = VerdictWhy::FirstBytesOfType});
        }
    }

    const auto result = scene.Restore(items);
    // Partial is counted too because of unread.jpg. An ASSERT, since the loop below is of use only
    // if each item was written.
    ASSERT_EQ(result.Restored + result.Partial, static_cast<std::int32_t>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(ToUtf8(expected[i].key));
        EXPECT_EQ(result.Reports[i].Judgement, expected[i].verdict);
        EXPECT_TRUE(result.Reports[i].JudgementReason == expected[i].reason)
            << static_cast<int>(result.Reports[i].JudgementReason.Why) << " " << result.Reports[i].JudgementReason.MimeType;
    }
    // Counts the reads that begin at the picture's first cluster. The restore itself needs one; a
    // check that went back to the volume would add a second.
    std::size_t pictureReads = 0;
    for (const auto& read : scene.device->reads)
        if (read.offset == pictureCluster * Cluster) ++pictureReads;
    EXPECT_EQ(pictureReads, 1u) << "the check takes the bytes that were written";
}

TEST(RestoreEngine, ARunOfFourGibibytesGoesThroughBoundedPieces)
{
    RestoreScene scene;
    constexpr std::uint64_t lcn = 1000;
    // One full piece, three clusters and 100 bytes: the file needs a second read, and its end
    // falls inside a sector.
    constexpr std::uint64_t size = RestorePieceBytes + 3 * Cluster + 100;
    // 1 << 20 clusters of 4096 bytes make a run of 4 GiB, of which the file's size uses only the
    // beginning.
    scene.ListRuns(40, u"huge.vhd", size, {{static_cast<std::int32_t>(lcn), 1 << 20}});
    // Should the size stop being honoured, a Stop keeps this from writing 4 GiB.
    scene.host.onPump = [&] {
        if (scene.host.pumps > 8) scene.state.ScanActive = false;
    };

    const auto result = scene.Restore({RestoreScene::Item(u"huge.vhd")});
    EXPECT_EQ(result.Restored, 1);
    EXPECT_TRUE(scene.Output("huge.vhd") == scene.VolumeBytes(lcn, size));
    // An ASSERT, because the lines below index the two reads. The second is 3 * 4096 + 512 = 12800
    // bytes long: the last 100 bytes of the file are rounded up to one sector.
    ASSERT_EQ(scene.device->reads.size(), 2u);
    EXPECT_EQ(scene.device->reads[0].offset, lcn * Cluster);
    EXPECT_EQ(scene.device->reads[0].size, RestorePieceBytes);
    EXPECT_EQ(scene.device->reads[1].offset, lcn * Cluster + RestorePieceBytes);
    EXPECT_EQ(scene.device->reads[1].size, 3 * Cluster + 512) << "the sectors that hold the file's end, no more";
}

TEST(RestoreEngine, AFileCutShortByAStopIsRemoved)
{
    RestoreScene scene;
    scene.ListResident(39, u"first.txt", "first");
    scene.ListRuns(40, u"two-runs.bin", 2 * RestorePieceBytes, {{10, 2 * RestorePieceBytes / Cluster}});
    scene.ListResident(41, u"later.txt", "later");
    // The stop comes at the first pump after the device was read. first.txt is resident and needs
    // no such read, so it is finished by then, while two-runs.bin has only its first piece written
    // and still has one to go.
    scene.host.onPump = [&] {
        if (!scene.device->reads.empty()) scene.state.ScanActive = false;
    };

    const auto result = scene.Restore({RestoreScene::Item(u"first.txt", 1), RestoreScene::Item(u"two-runs.bin", 2),
                                       RestoreScene::Item(u"later.txt", 3)});
    EXPECT_EQ(result.Restored, 1);
    EXPECT_TRUE(result.Stopped);
    // The item that was cut short and the one never begun both count as Stopped. After a failed
    // write the items not begun are NotReached instead.
    EXPECT_EQ(result.Outcomes(),
              (std::vector<ItemOutcome>{ItemOutcome::Exact, ItemOutcome::Stopped, ItemOutcome::Stopped}));
    EXPECT_EQ(test::FolderNames(scene.out.Path()), std::vector<std::string>{"first.txt"});
}

TEST(RestoreEngine, ARecordThatCannotBeDecodedLeavesNoOutput)
{
    struct Case {
        const char* what;
        // Runs after the record was listed properly, so the damage is the only thing that can make
        // the restore fail.
        std::function<void(RestoreScene&)> damage;
    };
    const Case cases[] = {
        {"the offset lies past the loaded MFT",
         [](RestoreScene& s) {
             // Records are 1024 bytes and an entry holds a record's byte offset, so MFTRecords *
             // 1024 is the first offset past the last record.
             s.state.Results.Write(RestoreScene::Root, u"gone.txt", MakeEntryValue(RestoreScene::MFTRecords * 1024, 5, ""));
         }},
        {"the MFT was replaced by a smaller one", [](RestoreScene& s) { s.state.MFT.MFTLoadSize = 1024; }},
    };
    // With MFTLoadSize at 1024 only record 0 is left, while the entry points to record 40 at byte
    // 40960. In both cases the line itself is readable, hence Unreadable and not NoEntry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreScene scene;
        scene.ListResident(40, u"gone.txt", "hello");
        c.damage(scene);
        const auto result = scene.Restore({RestoreScene::Item(u"gone.txt")});
        EXPECT_EQ(result.Restored, 0);
        EXPECT_EQ(result.NotRestored, 1);
        EXPECT_EQ(result.Outcomes(), (std::vector<ItemOutcome>{ItemOutcome::Unreadable}));
        EXPECT_FALSE(result.WriteFailed);
        EXPECT_FALSE(std::filesystem::exists(scene.out / "gone.txt"));
    }
}

TEST(RestoreEngine, PassesOverWhatHasNoRecordOrNoData)
{
    struct Case {
        const char* what;
        std::string value; // written as the line's value unless `unlisted`
        ItemOutcome outcome;
        // Tells a missing line from a line whose value is empty; both have "" as their value.
        bool unlisted = false;
    };
    // The offset in the value picks the record: 41 has no runs, 42 has a run but size 0, 43 has no
    // data attribute, and 44 was not listed in this scene. A value without a '#' or with a bad
    // offset picks none and gives NoEntry.
    const Case cases[] = {
        {"no line", "", ItemOutcome::NoEntry, true},
        {"an empty value", "", ItemOutcome::NoEntry},
        {"no #", "40960", ItemOutcome::NoEntry},
        {"an offset that is no number", "4x#10#", ItemOutcome::NoEntry},
        {"offset 0", "0#10#", ItemOutcome::NoEntry},
        {"non-resident without runs", MakeEntryValue(41 * 1024, 10, ""), ItemOutcome::NoData},
        {"non-resident of size 0", MakeEntryValue(42 * 1024, 10, ""), ItemOutcome::NoData},
        {"no data attribute", MakeEntryValue(43 * 1024, 10, ""), ItemOutcome::NoData},
        {"a record the scan never saw", MakeEntryValue(44 * 1024, 10, ""), ItemOutcome::ChangedSinceScan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreScene scene;
        // All three records are listed under the same name, so the line holds the last one until
        // the case clears it or writes its own value over it.
        scene.ListRuns(41, u"f", 5000, {});
        scene.ListRuns(42, u"f", 0, {{10, 1}});
        scene.List(43, u"f", test::RecordBuilder(1024).StandardInformation(0));
        if (c.unlisted)
            scene.state.Results.Clear();
        else
            scene.state.Results.Write(RestoreScene::Root, u"f", c.value);

        const auto result = scene.Restore({RestoreScene::Item(u"f")});
        EXPECT_EQ(result.Outcomes(), std::vector<ItemOutcome>{c.outcome});
        EXPECT_EQ(result.Restored, 0);
        EXPECT_FALSE(std::filesystem::exists(scene.out / "f"));
    }
}

TEST(RestoreEngine, AnExistingFileIsNeverReplaced)
{
    RestoreScene scene;
    // Much shorter than the 10000 bytes already in the folder, so writing into the old file, with
    // or without cutting it first, would show in the comparison below.
    scene.ListResident(40, u"note.txt", "short");
    scene.ListResident(41, u".profile", "dot");
    test::WriteWholeFile(scene.out / "note.txt", std::string(10000, 'o'));
    test::WriteWholeFile(scene.out / "note (2).txt", "second");
    test::WriteWholeFile(scene.out / ".profile", "mine");
    const auto result = scene.Restore({RestoreScene::Item(u"note.txt"), RestoreScene::Item(u".profile")});
    EXPECT_EQ(result.Restored, 2);
    // "note (2).txt" is taken as well, so the number goes up to 3. It stands before the extension;
    // the leading dot of ".profile" does not begin one, so there the number goes at the end.
    EXPECT_EQ(result.Reports[0].Path, "note (3).txt");
    EXPECT_EQ(scene.Output("note (3).txt"), "short");
    EXPECT_EQ(scene.Output("note.txt"), std::string(10000, 'o'));
    EXPECT_EQ(scene.Output("note (2).txt"), "second");
    EXPECT_EQ(scene.Output(".profile (2)"), "dot");
    EXPECT_EQ(scene.Output(".profile"), "mine");
}

// Runs a restore in a child whose files may not grow past `limit` bytes, as on a full
// disk, and returns what the child saw: the outcome codes, then the count, then whether
// a write failed and whether the problem names the file.
std::string RestoreWithFileSizeLimit(RestoreScene& scene, const std::vector<RestoreItem>& items, rlim_t limit)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    // The limit is set in a child because it holds for a whole process, and an ordinary process
    // cannot raise a lowered hard limit again. What the child changes in scene stays in its own
    // memory; the parent learns of the result through the pipe and the files on disk.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
        // an error that the restore can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        const auto result = scene.Restore(items);
        std::string seen;
        for (auto outcome : result.Outcomes()) seen += std::to_string(static_cast<int>(outcome)) + ",";
        seen += " restored=" + std::to_string(result.Restored) + " writeFailed=" + std::to_string(result.WriteFailed) +
                " named=" + std::to_string(result.Problem.Failure == RestoreFailure::WritingFailed &&
                                           result.Problem.Path == "big.bin" && result.Problem.Error != 0);
        // The text is far smaller than a pipe's buffer, so the child does not wait for the reader.
        // The _exit after it skips destructors and the rest of the test run, which belong to the
        // parent.
        [[maybe_unused]] auto written = ::write(pipeFds[1], seen.data(), seen.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // The parent's write end had to be closed first: read returns 0 only when no writer is left,
    // and the loop below would otherwise not end.
    std::string seen;
    char chunk[256];
    for (ssize_t got; (got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) seen.append(chunk, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    // Collects the child after its output was read to the end. The status is not looked at: a
    // child that died early leaves a shorter string, which the caller's comparison rejects.
    int status = 0;
    ::waitpid(child, &status, 0);
    return seen;
}

TEST(RestoreEngine, AFailedWriteEndsTheRestoreWithWhatWasRestored)
{
    RestoreScene scene;
    scene.ListRuns(40, u"small.bin", Cluster, {{10, 1}});
    scene.ListRuns(41, u"big.bin", 4 * Cluster, {{20, 4}});
    scene.ListResident(42, u"after.txt", "after");
    const std::vector<RestoreItem> items{RestoreScene::Item(u"small.bin", 1), RestoreScene::Item(u"big.bin", 2),
                                         RestoreScene::Item(u"after.txt", 3)};

    // The limit of two clusters, 8192 bytes, lets small.bin through with its one cluster and stops
    // big.bin with its four. after.txt would fit with 5 bytes, yet it must be NotReached, because
    // the first failed write ends the restore.
    const auto seen = RestoreWithFileSizeLimit(scene, items, 2 * Cluster);
    const auto code = [](ItemOutcome o) { return std::to_string(static_cast<int>(o)) + ","; };
    EXPECT_EQ(seen, code(ItemOutcome::Exact) + code(ItemOutcome::WriteFailed) + code(ItemOutcome::NotReached) +
                        " restored=1 writeFailed=1 named=1");
    // The child wrote into the folder that scene.out names here too, so its files can be checked
    // from the parent.
    EXPECT_TRUE(scene.Output("small.bin") == scene.VolumeBytes(10, Cluster));
    EXPECT_FALSE(std::filesystem::exists(scene.out / "big.bin")) << "a failed output is removed";
    EXPECT_FALSE(std::filesystem::exists(scene.out / "after.txt"));
}

TEST(RestoreEngine, AnOutputFolderThatCannotBeOpenedRestoresNothing)
{
    RestoreScene scene;
    scene.ListResident(40, u"a.txt", "a");
    // The link leads to the scene's real output folder, so following it would succeed and leave
    // a.txt there, which the last check of the loop would find.
    std::filesystem::create_symlink(scene.out.Path(), scene.out / "link");
    for (const std::string& folder : {scene.out / "missing", scene.out / "link"}) {
        SCOPED_TRACE(folder);
        // Called directly, to pass a folder other than the scene's own output folder.
        const auto result = RestoreFiles(scene.state, scene.host, folder, {RestoreScene::Item(u"a.txt")});
        EXPECT_TRUE(result.WriteFailed);
        EXPECT_EQ(result.Restored, 0);
        EXPECT_EQ(result.Problem.Failure, RestoreFailure::FolderNotOpened);
        EXPECT_EQ(result.Problem.Path, folder);
        EXPECT_NE(result.Problem.Error, 0);
        EXPECT_FALSE(std::filesystem::exists(scene.out / "a.txt"));
    }
}

} // namespace
} // namespace velmora
