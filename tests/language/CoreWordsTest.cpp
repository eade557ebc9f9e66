// What the core returns as values (why a verdict is what it is, what became of a restored
// file, what ended a restore, why a destination or a source is refused) is worded here: in
// English for the command-line tool, and in the chosen language for the window.

#include "language/ContainerMessages.h"
#include "language/RestoreMessages.h"
#include "language/SourceMessages.h"
#include "language/VerdictMessages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <vector>

namespace velmora {
namespace {

// Every value of an enumeration from `first` to `last`, in order.
template <typename Enum>
std::vector<Enum> Through(Enum last, Enum first = Enum{})
{
    // Both ends are included, and every integer between them is cast, so the enumerators must be
    // contiguous. With `first` left out the walk starts at the enumerator of value 0. An
    // enumerator added after `last` is not reached until the caller names it as the new end.
    std::vector<Enum> values;
    for (auto i = static_cast<int>(first); i <= static_cast<int>(last); ++i) values.push_back(static_cast<Enum>(i));
    return values;
}

// Fixes the exact English wording, so a changed word in any of these texts must be changed here as
// well.
TEST(CoreWords, VerdictReasonsInEnglish)
{
    using enum VerdictWhy;
    // Numbers in a row appear in the sentence in the order given: 20480 and 40960 become "20480 of
    // its 40960 bytes". Two rows mark edge cases. A $Bitmap covering 4096 clusters of a
    // 2048-cluster volume is reported as 2048 of 2048, so the first number is capped at the
    // second. And an .At of 0 is a real position, worded "(at byte 0)", while a reason without .At
    // mentions no byte at all.
    const std::pair<VerdictReason, const char*> cases[] = {
        {{None}, ""},
        {{RecordNotLoaded}, "the file's record is not in the loaded MFT"},
        {{RecordChanged}, "the file's record changed since the scan"},
        {{NoData}, "the file has no data"},
        {{ExtensionReused}, "an extension record of the file belongs to another file now"},
        {{RecordDamaged}, "the file's record is damaged"},
        {{RunListShort}, "the run list ends before the end of the data"},
        {{ClustersPastVolume}, "clusters past the volume's end"},
        {{BytesPastDeviceEnd, 20480, 40960}, "20480 of its 40960 bytes lie past the end of the image or disk"},
        {{NoBitmap}, "the volume's $Bitmap could not be read"},
        {{.Why = NoBitmap, .Bitmap = {BitmapProblem::RecordDamaged}}, "record 6 ($Bitmap) is damaged"},
        {{.Why = NoBitmap, .Bitmap = {BitmapProblem::NoData}}, "record 6 ($Bitmap) has no data"},
        // $Bitmap's data may claim more clusters than the volume has and still end short of them.
        {{.Why = NoBitmap, .Bitmap = {BitmapProblem::Short, 128, 2048}}, "$Bitmap covers 128 of the volume's 2048 clusters"},
        {{.Why = NoBitmap, .Bitmap = {BitmapProblem::Short, 4096, 2048}}, "$Bitmap covers 2048 of the volume's 2048 clusters"},
        {{.Why = NoBitmap, .Bitmap = {BitmapProblem::Unreadable, 786432}},
         "$Bitmap could not be read at byte 786432 of the volume"},
        {{FirstClusterPastDeviceEnd}, "the file's first cluster lies past the end of the image or disk"},
        {{.Why = FirstClusterPastDeviceEnd, .At = 8388608},
         "the file's first cluster lies past the end of the image or disk (at byte 8388608)"},
        {{FirstClusterUnreadable}, "the file's first cluster could not be read"},
        {{.Why = FirstClusterUnreadable, .At = 0}, "the file's first cluster could not be read (at byte 0)"},
        {{.Why = FirstBytesOfType, .MimeType = "application/pdf"}, "its first bytes are application/pdf"},
        {{NoRecord}, "the results line holds no record"},
        {{NoVolume}, "no volume to read from: only its MFT was scanned"},
        {{GeometryUnknown}, "no volume to read from: where its clusters lie is not known"},
    };
    // No lookup is passed here, and the functions then word their values in English.
    for (const auto& [reason, english] : cases) EXPECT_EQ(VerdictReasonText(reason), english);
    EXPECT_EQ(VerdictText(Verdict::PartlyOverwritten), "partly overwritten");
    EXPECT_EQ(VerdictText(Verdict::ContentMismatch), "content does not match");
}

TEST(CoreWords, RestoreOutcomesAndProblemsInEnglish)
{
    // The outcomes are worded as fragments without a capital or full stop. ChangedSinceScan also
    // tells the user what to do next.
    const std::pair<ItemOutcome, const char*> outcomes[] = {
        {ItemOutcome::Exact, "exact"},
        {ItemOutcome::Partial, "partial"},
        {ItemOutcome::ChangedSinceScan, "changed since the scan; scan again"},
        {ItemOutcome::Unreadable, "its record is damaged or lies outside the loaded Master File Table"},
        {ItemOutcome::Stopped, "stopped"},
        {ItemOutcome::NotReached, "not reached"},
        {ItemOutcome::NoVolume, "no volume to read its data from"},
    };
    for (const auto& [outcome, english] : outcomes) EXPECT_EQ(OutcomeText(outcome), english);
    EXPECT_EQ(ZeroReasonText(ZeroReason::MissingRuns), "the record no longer says where these bytes lie");

    // The last member is an errno value, and the expected ending is the C library's English
    // message for it, such as "No space left on device" for ENOSPC. The name is printed as given,
    // relative path included. No failure gives an empty text.
    const std::pair<RestoreProblem, std::string> problems[] = {
        {{RestoreFailure::None}, ""},
        {{RestoreFailure::FolderNotOpened, "/out", ENOENT}, "Cannot open the folder /out: No such file or directory"},
        {{RestoreFailure::CannotCreate, "a.txt", ENOSPC}, "Cannot create a.txt: No space left on device"},
        {{RestoreFailure::WritingFailed, "Docs/a.txt", EFBIG}, "Writing Docs/a.txt failed: File too large"},
    };
    for (const auto& [problem, english] : problems) EXPECT_EQ(RestoreProblemText(problem), english);

    // The third member, the mount point, is given only for BelowMountPoint, whose wording names
    // both the chosen folder and the mount it lies under.
    const std::pair<DestinationRefusal, const char*> refusals[] = {
        {{RefusedBecause::Missing, "/gone"}, "the folder /gone does not exist"},
        {{RefusedBecause::OnScannedDevice, "/media/x"}, "the folder /media/x lies on the volume being recovered"},
        {{RefusedBecause::BelowMountPoint, "/mnt/a", "/mnt"},
         "the folder /mnt/a lies on the volume being recovered (mounted at /mnt)"},
    };
    for (const auto& [refusal, english] : refusals) EXPECT_EQ(DestinationRefusalText(refusal), english);

    // The percentage stays at 38 while the verdict changes to Unknown, and the text becomes empty.
    // So the verdict decides whether anything is said, not the number alone.
    ItemReport taken;
    taken.Judgement = Verdict::PartlyOverwritten;
    taken.OverwrittenPercent = 38;
    EXPECT_EQ(RestoredButText(taken), "restored, but 38% was overwritten before the scan");
    taken.Judgement = Verdict::Unknown;
    EXPECT_EQ(RestoredButText(taken), "") << "told once for the whole restore";
    // The parenthesis carries the same words as the verdict reason for a damaged $Bitmap record,
    // so a change to that wording shows up in this sentence too.
    RestoreResult unjudged;
    unjudged.Unjudged = 3;
    unjudged.UnjudgedBecause = {.Why = VerdictWhy::NoBitmap, .Bitmap = {BitmapProblem::RecordDamaged}};
    EXPECT_EQ(UnjudgedText(unjudged), "3 restored files could not be judged (record 6 ($Bitmap) is damaged): they hold "
                                      "what their clusters held at the scan, but those clusters may belong to other "
                                      "files now.");
}

// Every value the core returns, worded: by the lookup given, and in English.
std::vector<std::string> EveryValueWorded(const TextLookup& lookup)
{
    // The order of the loops is fixed and nothing is filtered by the lookup, so two calls give
    // lists that line up index by index. The comparison in the test below depends on that.
    std::vector<std::string> words;
    // Starts after None, whose wording is empty and so would be the same in every language. The
    // position and MIME type are filled in for each reason, so that those which mention them have
    // something to show.
    for (const VerdictWhy why : Through(VerdictWhy::GeometryUnknown, VerdictWhy::RecordNotLoaded))
        words.push_back(VerdictReasonText({.Why = why, .At = 512, .MimeType = "text/plain"}, lookup));
    // NoBitmap is worded by its bitmap problem, so that reason is walked once more with each
    // problem, using 8 of 16 clusters as the figures.
    for (const BitmapProblem problem : Through(BitmapProblem::Unreadable))
        words.push_back(VerdictReasonText({.Why = VerdictWhy::NoBitmap, .Bitmap = {problem, 8, 16}}, lookup));
    for (const Verdict verdict : Through(Verdict::Unknown)) words.push_back(VerdictText(verdict, lookup));
    for (const ItemOutcome outcome : Through(ItemOutcome::NoVolume)) words.push_back(OutcomeText(outcome, lookup));
    for (const ZeroReason why : Through(ZeroReason::LargerThanVolume)) words.push_back(ZeroReasonText(why, lookup));
    // Begins at FolderNotOpened because RestoreFailure::None has an empty text, which no language
    // could make different.
    for (const RestoreFailure failure : Through(RestoreFailure::WritingFailed, RestoreFailure::FolderNotOpened))
        words.push_back(RestoreProblemText({failure, "a.txt", ENOSPC}, lookup));
    for (const RefusedBecause why : Through(RefusedBecause::BelowMountPoint))
        words.push_back(DestinationRefusalText({why, "/mnt/a", "/mnt"}, lookup));
    // Every fault gets the same figures, whether or not its sentence uses them.
    for (const TableFault fault : Through(TableFault::GPTHeadersDamaged))
        words.push_back(TableProblemText({fault, 5, 4096, 2048}, lookup));
    // A library's refusal with a message of its own is that message in every language.
    for (const ContainerFault fault : Through(ContainerFault::SharedL2Table))
        for (const MapPart part : Through(MapPart::L1Table))
            words.push_back(ContainerProblemText({.Fault = fault, .Name = "disk.E01", .Part = part}, lookup));
    // The container loops above pair each fault with each map part, so a sentence that names the
    // part is covered for every part.
    return words;
}

// Each value's words come from the language: with every text of a language set apart from
// its English, no value is worded as in English. A French window shows none of them in English.
TEST(CoreWords, EveryValueIsWordedInTheChosenLanguage)
{
    // Stands in for a translation: each text looked up comes back as its English between
    // guillemets, so "stopped" becomes "«stopped»". A text written directly into the code bypasses
    // the lookup and stays plain.
    const TextLookup marked = [](const LanguageText& text) { return u"\u00AB" + std::u16string(text.English) + u"\u00BB"; };
    const std::vector<std::string> english = EveryValueWorded(EnglishText);
    const std::vector<std::string> words = EveryValueWorded(marked);
    // An assertion that ends the test, because the loop below indexes both lists by the length of
    // one.
    ASSERT_EQ(words.size(), english.size());
    // Equal entries mean that the value was worded without asking the language at all.
    for (std::size_t i = 0; i < words.size(); ++i) EXPECT_NE(words[i], english[i]);
}

} // namespace
} // namespace velmora
