/*
 * Turns the verdict on a deleted file into what its list cell shows: a word, a coloured dot and a
 * tooltip text. The tooltip starts with the same word as the cell, then adds lines only for what
 * the verdict carries: overwritten bytes, the owners of the clusters, and a reason. Texts come
 * from the language file passed in, so a change of language needs them built again.
 */
#include "app/VerdictCell.h"

#include "language/VerdictMessages.h"
#include "language/VerdictTexts.h"
#include "scan/RecordName.h"
#include "ui/LanguageText.h"

#include <QColor>
#include <QLocale>
#include <QPainter>
#include <QPixmap>


namespace velmora {

namespace {

// Ten owners say enough; a file in a thousand pieces would make a tooltip taller than the screen.
constexpr std::size_t ShownOwners = 10;

// Unknown leaves the switch and takes the grey at the end, as would a value outside the enum.
QColor MarkColour(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Intact: return {0x2e, 0x9d, 0x3a};
    case Verdict::PartlyOverwritten: return {0xe8, 0x9b, 0x1a};
    case Verdict::Overwritten: return {0xd0, 0x2b, 0x2b};
    case Verdict::ContentMismatch: return {0x8e, 0x44, 0xad};
    case Verdict::Damaged: return {0x7a, 0x1f, 0x1f};
    case Verdict::Unreadable: return {0x4a, 0x4a, 0x4a};
    case Verdict::Unknown: break;
    }
    return {0x9a, 0x9a, 0x9a};
}

} // namespace

QIcon VerdictMark(Verdict verdict)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(MarkColour(verdict).darker(130));
    painter.setBrush(MarkColour(verdict));
    // 3.5 pixels on either side of a 9 pixel dot fill the 16 pixel width, so it sits in the
    // centre.
    painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    return QIcon(pixmap);
}

QString VerdictWord(const Recoverability& judged, const LanguageFile& language)
{
    const QString word = QString::fromStdString(VerdictText(judged.Verdict, LookupIn(language)));
    // Only a partial overwrite gets a percentage; for the other verdicts the word stands alone.
    if (judged.Verdict != Verdict::PartlyOverwritten) return word;
    return word + ' ' + QString::number(judged.OverwrittenPercent()) + '%';
}

QString VerdictDetail(const Recoverability& judged, const ScanState& state, const LanguageFile& language)
{
    // Used for the byte counts, which get the locale's digit grouping; cluster and record numbers
    // are written as plain digits.
    const QLocale locale;
    QStringList lines{VerdictWord(judged, language)};
    if (judged.OverwrittenBytes > 0)
        lines << Text(language, VerdictTexts::OverwrittenBytes,
                      {locale.toString(static_cast<qulonglong>(judged.OverwrittenBytes)),
                       locale.toString(static_cast<qulonglong>(judged.StoredBytes))});
    for (std::size_t i = 0; i < judged.Owners.size() && i < ShownOwners; ++i) {
        const OwnedOverlap& owner = judged.Owners[i];
        // End() is one past the last cluster, so an overlap with First 100 and End() 105 is shown
        // as 100 and 104.
        QString line = Text(language, owner.Deleted ? VerdictTexts::HeldByDeleted : VerdictTexts::HeldBy,
                            {QString::number(owner.Clusters.First), QString::number(owner.Clusters.End() - 1),
                             QString::number(owner.OwnerRecord)});
        const std::u16string name = RecordName(state, owner.OwnerRecord);
        // An owner whose name is not found is still listed, by its record number alone.
        if (!name.empty()) line += " (" + QString::fromStdU16String(name) + ')';
        lines << line;
    }
    // With 11 owners ten lines and the ellipsis appear; with exactly ten there is no ellipsis.
    if (judged.Owners.size() > ShownOwners) lines << QStringLiteral("…");
    if (judged.Reason) lines << QString::fromStdString(VerdictReasonText(judged.Reason, LookupIn(language)));
    return lines.join('\n');
}

} // namespace velmora
