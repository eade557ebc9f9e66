/*
 * Turns the engine's result into the words of the result box. SummarizeRestore fills the counts
 * and problems, then asks RestoreReasonText for a line per file; that joins the outcome, the zero
 * ranges and a note on the verdict. Outcomes and zero reasons are looked up by key in the language
 * file's "Restore" section, with the engine's own English text passed along. The functions keep no
 * state, and the preview uses the reason texts as well.
 */
#include "app/RestoreSummaryText.h"

#include "app/RestoreTexts.h"
#include "text/Utf.h"
#include "ui/LanguageText.h"

#include <cstring>

namespace velmora {

namespace {

// The language file's key of an outcome; its English text is OutcomeText's.
std::u16string_view OutcomeKey(ItemOutcome outcome)
{
    // There is no default case: an outcome added without a case here ends at the empty key below.
    switch (outcome) {
    case ItemOutcome::Exact: return u"Exact";
    case ItemOutcome::Partial: return u"Partial";
    case ItemOutcome::ChangedSinceScan: return u"ChangedSinceScan";
    case ItemOutcome::ExtensionReused: return u"ExtensionReused";
    case ItemOutcome::Encrypted: return u"Encrypted";
    case ItemOutcome::NoEntry: return u"NoEntry";
    case ItemOutcome::NoName: return u"NoName";
    case ItemOutcome::Unreadable: return u"Unreadable";
    case ItemOutcome::NoData: return u"NoData";
    case ItemOutcome::Stopped: return u"Stopped";
    case ItemOutcome::WriteFailed: return u"WriteFailed";
    case ItemOutcome::NotReached: return u"NotReached";
    }
    return u"";
}

std::u16string_view ZeroReasonKey(ZeroReason why)
{
    switch (why) {
    case ZeroReason::UnreadableSectors: return u"UnreadableSectors";
    case ZeroReason::PastDeviceEnd: return u"PastDeviceEnd";
    case ZeroReason::BadCompressionUnit: return u"BadCompressionUnit";
    case ZeroReason::PastVolume: return u"PastVolume";
    case ZeroReason::MissingRuns: return u"MissingRuns";
    case ZeroReason::LargerThanVolume: return u"LargerThanVolume";
    }
    return u"";
}

// Shares the "Restore" section with the constants of RestoreTexts, so the keys above must not
// collide with theirs.
QString Texted(const LanguageFile& language, std::u16string_view key, const char* english)
{
    return Text(language, u"Restore", key, FromUtf8(english));
}

// What the judgement of the clusters adds to the outcome; empty when it adds nothing. Partly and
// fully overwritten files share one text and differ only in the percentage.
QString VerdictNote(const ItemReport& report, const LanguageFile& language)
{
    switch (report.Judgement) {
    case Verdict::PartlyOverwritten:
    case Verdict::Overwritten: return Text(language, RestoreTexts::Overwritten).arg(report.OverwrittenPercent);
    case Verdict::ContentMismatch: return Text(language, RestoreTexts::ContentMismatch);
    case Verdict::Damaged: return Text(language, RestoreTexts::Damaged);
    // The restore's own outcome says which bytes it could not read.
    case Verdict::Unreadable:
    case Verdict::Intact:
    case Verdict::Unknown: break;
    }
    return {};
}

} // namespace

QString ZeroReasonWords(ZeroReason why, const LanguageFile& language)
{
    return Texted(language, ZeroReasonKey(why), ZeroReasonText(why));
}

// Joins up to three kinds of parts with "; ": the outcome unless it is exact, each zero range, and
// the verdict's note. The preview passes a report with only the outcome set.
QString RestoreReasonText(const ItemReport& report, const LanguageFile& language)
{
    QStringList parts;
    if (report.Outcome != ItemOutcome::Exact) {
        QString outcome = Texted(language, OutcomeKey(report.Outcome), OutcomeText(report.Outcome));
        // An error number of zero means there is no system message to add. strerror answers in the
        // locale's 8-bit encoding, hence fromLocal8Bit.
        if (report.Error) outcome += ": " + QString::fromLocal8Bit(std::strerror(report.Error));
        parts << outcome;
    }
    // The text names the last byte, not the one after it: offset 4096 with length 512 reads as
    // bytes 4096-4607.
    for (const ZeroRange& zeros : report.Zeros)
        parts << Text(language, RestoreTexts::Zeros)
                     .arg(zeros.Offset)
                     .arg(zeros.Offset + zeros.Length - 1)
                     .arg(ZeroReasonWords(zeros.Why, language));
    // The notes say "restored, but ...", so they are added only for outcomes where data was
    // written. An exact copy can still get one, for example when its clusters were overwritten
    // before the scan.
    if (report.Outcome == ItemOutcome::Exact || report.Outcome == ItemOutcome::Partial)
        if (const QString note = VerdictNote(report, language); !note.isEmpty()) parts << note;
    return parts.join("; ");
}

RestoreSummary SummarizeRestore(const RestoreResult& result, const std::vector<RestoreItem>& items,
                                const QString& folder, const LanguageFile& language)
{
    RestoreSummary summary;
    summary.Caption = Text(language, RestoreTexts::Caption);
    summary.Counts = QStringList{Text(language, RestoreTexts::CountExact).arg(result.Restored),
                                 Text(language, RestoreTexts::CountPartial).arg(result.Partial),
                                 Text(language, RestoreTexts::CountNotRestored).arg(result.NotRestored)}
                         .join('\n');
    summary.FolderLine = Text(language, RestoreTexts::Destination).arg(folder);
    summary.Folder = folder;
    // A failed write and unjudged files can both occur in one restore; each gets its own line, the
    // failed write first.
    QStringList problems;
    if (result.WriteFailed) problems << Text(language, Messages::WriteFailed) + ' ' + QString::fromStdString(result.Problem);
    // Told once: a $Bitmap that could not be read leaves every file's clusters unjudged.
    if (result.Unjudged > 0)
        problems << Text(language, RestoreTexts::Unjudged).arg(result.Unjudged).arg(QString::fromStdString(result.UnjudgedBecause));
    summary.Problem = problems.join('\n');
    summary.DetailsHeading = Text(language, RestoreTexts::DetailsHeading);
    summary.OpenFolderCaption = Text(language, RestoreTexts::OpenFolder);

    int stopped = 0, notReached = 0;
    // Report i belongs to item i, so neither list may be reordered on its own; the loop ends with
    // the shorter one.
    for (std::size_t i = 0; i < result.Reports.size() && i < items.size(); ++i) {
        const ItemReport& report = result.Reports[i];
        // Stopped and unreached files are only counted: stopping early in a restore of 5000 files
        // adds a line or two, not thousands. An exact file with no note has an empty reason and
        // gets no line.
        if (report.Outcome == ItemOutcome::Stopped) ++stopped;
        else if (report.Outcome == ItemOutcome::NotReached) ++notReached;
        else if (const QString reason = RestoreReasonText(report, language); !reason.isEmpty())
            summary.Details << QString::fromStdU16String(items[i].Folder + items[i].Name) + ": " + reason;
    }
    if (stopped > 0) summary.Details << Text(language, RestoreTexts::StoppedFiles).arg(stopped);
    if (notReached > 0) summary.Details << Text(language, RestoreTexts::NotReachedFiles).arg(notReached);
    return summary;
}

} // namespace velmora
