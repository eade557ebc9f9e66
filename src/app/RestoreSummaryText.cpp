#include "app/RestoreSummaryText.h"

#include "language/MessageTexts.h"
#include "language/RestoreMessages.h"
#include "language/RestoreTexts.h"
#include "ui/LanguageText.h"

#include <cstring>

namespace velmora {

QString ZeroReasonWords(ZeroReason why, const LanguageFile& language)
{
    return QString::fromStdString(ZeroReasonText(why, LookupIn(language)));
}

QString RestoreReasonText(const ItemReport& report, const LanguageFile& language)
{
    QStringList parts;
    if (report.Outcome != ItemOutcome::Exact) {
        QString outcome = QString::fromStdString(OutcomeText(report.Outcome, LookupIn(language)));
        if (report.Error) outcome += ": " + QString::fromLocal8Bit(std::strerror(report.Error));
        parts << outcome;
    }
    for (const ZeroRange& zeros : report.Zeros)
        parts << Text(language, RestoreTexts::Zeros,
                      {QString::number(zeros.Offset), QString::number(zeros.Offset + zeros.Length - 1),
                       ZeroReasonWords(zeros.Why, language)});
    if (report.Outcome == ItemOutcome::Exact || report.Outcome == ItemOutcome::Partial)
        if (const std::string note = RestoredButText(report, LookupIn(language)); !note.empty())
            parts << QString::fromStdString(note);
    return parts.join("; ");
}

RestoreSummary SummarizeRestore(const RestoreResult& result, const std::vector<RestoreItem>& items,
                                const QString& folder, const LanguageFile& language)
{
    RestoreSummary summary;
    summary.Caption = Text(language, RestoreTexts::Caption);
    summary.Counts = QStringList{Text(language, RestoreTexts::CountExact, {QString::number(result.Restored)}),
                                 Text(language, RestoreTexts::CountPartial, {QString::number(result.Partial)}),
                                 Text(language, RestoreTexts::CountNotRestored, {QString::number(result.NotRestored)})}
                         .join('\n');
    summary.FolderLine = Text(language, RestoreTexts::Destination, {folder});
    summary.Folder = folder;
    QStringList problems;
    if (result.WriteFailed)
        problems << Text(language, Messages::WriteFailed) + ' ' +
                        QString::fromStdString(RestoreProblemText(result.Problem, LookupIn(language)));
    // Told once: a $Bitmap that could not be read leaves every file's clusters unjudged.
    if (result.Unjudged > 0) problems << QString::fromStdString(UnjudgedText(result, LookupIn(language)));
    summary.Problem = problems.join('\n');
    summary.DetailsHeading = Text(language, RestoreTexts::DetailsHeading);
    summary.OpenFolderCaption = Text(language, RestoreTexts::OpenFolder);

    int stopped = 0, notReached = 0;
    for (std::size_t i = 0; i < result.Reports.size() && i < items.size(); ++i) {
        const ItemReport& report = result.Reports[i];
        if (report.Outcome == ItemOutcome::Stopped) ++stopped;
        else if (report.Outcome == ItemOutcome::NotReached) ++notReached;
        else if (const QString reason = RestoreReasonText(report, language); !reason.isEmpty())
            summary.Details << QString::fromStdU16String(items[i].Folder + items[i].Name) + ": " + reason;
    }
    if (stopped > 0) summary.Details << Text(language, RestoreTexts::StoppedFiles, {QString::number(stopped)});
    if (notReached > 0) summary.Details << Text(language, RestoreTexts::NotReachedFiles, {QString::number(notReached)});
    return summary;
}

} // namespace velmora
