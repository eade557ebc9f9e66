// A listed file's record is read one way for the restore, the preview and the verdict:
// only a record whose bytes are those the scan fingerprinted is read as the scan saw it,
// and each reason it cannot be gives one restore outcome and one verdict.

#include "RestoreFixture.h"
#include "recovery/ListedStream.h"
#include "scan/FileVerdict.h"
#include "scan/ListedRecord.h"
#include "volume/RecordLayout.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using test::RecordBuilder;
using test::RestoreScene;

constexpr std::int64_t Record = 30;
// The byte offset at which the record starts in the MFT: 30 * 1024 = 30720.
constexpr std::int64_t Offset = Record * RestoreScene::RecordSize;

// Replaces the record's bytes in the scene's MFT and touches nothing else, so neither the result
// line nor the fingerprint follows. The bytes must fit in what is left of the MFT, as std::copy
// does not check.
void Put(RestoreScene& scene, const std::vector<std::byte>& bytes)
{
    std::copy(bytes.begin(), bytes.end(), scene.device->mft.begin() + Offset);
}

TEST(ListedRecord, TheRestoreAndTheVerdictTrustOnlyTheRecordTheScanFingerprinted)
{
    // The cases share this builder by reference; the one that changes the signature works on a
    // copy, so the others still get the plain record.
    const RecordBuilder file = RecordBuilder(RestoreScene::RecordSize).Resident(AttributeType::Data, test::Bytes({'a', 'b'}));
    const VerdictWhy changed = VerdictWhy::RecordChanged;
    struct Case {
        const char* what;
        std::function<void(RestoreScene&)> make;
        ListedRecordProblem problem;
        ItemOutcome outcome;
        VerdictWhy reason; // the verdict's, when it cannot judge the file
    };
    const Case cases[] = {
        {"as the scan saw it", [&](RestoreScene& s) { s.List(Record, u"f", file); }, ListedRecordProblem::None,
         ItemOutcome::Exact, VerdictWhy::None},
        {"rewritten since the scan",
         [&](RestoreScene& s) {
             s.List(Record, u"f", file);
             // Flips one bit at byte 1016 of 1024, far behind the two data bytes. The stream would
             // decode just the same, so it is the fingerprint that has to notice.
             s.device->mft[Offset + RestoreScene::RecordSize - 8] ^= std::byte{1};
         },
         ListedRecordProblem::Changed, ItemOutcome::ChangedSinceScan, changed},
        {"a line the scan did not write",
         [&](RestoreScene& s) {
             // The record is sound and the line points at it, but List was not called, so there is
             // no fingerprint to match.
             Put(s, file.Build());
             s.state.Results.Write(RestoreScene::Root, u"f", MakeEntryValue(Offset, 2, ""));
         },
         ListedRecordProblem::Changed, ItemOutcome::ChangedSinceScan, changed},
        {"unreadable since the scan",
         [&](RestoreScene& s) {
             s.List(Record, u"f", file);
             Put(s, std::vector<std::byte>(RestoreScene::RecordSize));
             // Marks records from 30 up to, but not including, 31 as unreadable. The restore then
             // says Unreadable, while the verdict gives the same reason as for a rewritten record.
             s.state.MFT.Unreadable.Add({Record, Record + 1, 0, 1024, UnreadableWhy::ReadFailed});
         },
         ListedRecordProblem::Lost, ItemOutcome::Unreadable, changed},
        {"past the loaded MFT",
         [&](RestoreScene& s) {
             // The first offset behind the last record: valid record numbers end at MFTRecords -
             // 1.
             s.state.Results.Write(RestoreScene::Root, u"f",
                                   MakeEntryValue(RestoreScene::MFTRecords * RestoreScene::RecordSize, 2, ""));
         },
         ListedRecordProblem::NotLoaded, ItemOutcome::Unreadable, VerdictWhy::RecordNotLoaded},
        {"an offset inside a record",
         [&](RestoreScene& s) {
             s.List(Record, u"f", file);
             // Takes the place of the line List wrote. 30720 + 512 = 31232 divided by 1024 would
             // round down to record 30, so the offset has to be refused and not rounded.
             s.state.Results.Write(RestoreScene::Root, u"f", MakeEntryValue(Offset + 512, 2, ""));
         },
         ListedRecordProblem::NotLoaded, ItemOutcome::Unreadable, VerdictWhy::RecordNotLoaded},
        {"marked bad when the scan saw it",
         [&](RestoreScene& s) { s.List(Record, u"f", RecordBuilder(file).Signature("BAAD")); }, ListedRecordProblem::Damaged,
         ItemOutcome::Unreadable, VerdictWhy::RecordDamaged},
        {"no data stream",
         [&](RestoreScene& s) { s.List(Record, u"f", RecordBuilder(RestoreScene::RecordSize).FileName(5, 5, u"f")); },
         ListedRecordProblem::NoData, ItemOutcome::NoData, VerdictWhy::NoData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreScene scene;
        c.make(scene);
        const auto value = scene.state.Results.Read(RestoreScene::Root, u"f");
        ASSERT_TRUE(value);
        // Read back from the line, so the record and the verdict are asked for with the same
        // offset the preview and the restore find for themselves.
        const std::int64_t offset = ParseEntryValue(*value)->RecordOffset;

        const ListedRecord listed = ReadListedRecord(scene.state, offset);
        EXPECT_EQ(listed.Problem, c.problem);
        EXPECT_EQ(DecodeListedStream(scene.state, RestoreScene::Root, u"f", 0).Problem, c.outcome);
        const Recoverability verdict = JudgeListedFile(scene.state, offset, "f");
        // A readable record has no such reason to compare, so its two data bytes are checked
        // instead.
        if (c.reason == VerdictWhy::None) {
            EXPECT_EQ(listed.Layout.ResidentBytes, test::Bytes({'a', 'b'}));
        } else {
            EXPECT_EQ(verdict.Reason.Why, c.reason);
        }
        // The full restore must end with the same outcome as decoding the stream alone did above.
        EXPECT_EQ(scene.Restore({RestoreScene::Item(u"f")}).Outcomes(), std::vector<ItemOutcome>{c.outcome});
    }
}

} // namespace
} // namespace velmora
