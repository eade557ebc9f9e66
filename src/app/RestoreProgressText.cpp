#include "app/RestoreProgressText.h"
#include "app/DataSizeText.h"

#include "language/RestoreTexts.h"
#include "ui/LanguageText.h"

#include <QLocale>

#include <algorithm>

namespace velmora {

namespace {

// Before this, the speed says too little to guess the time left.
constexpr qint64 TimeLeftAfterMs = 3000;
constexpr qint64 SecondsShownUpTo = 90;

} // namespace

QString RestoreProgressText(const RestoreProgress& progress, qint64 elapsedMs, const LanguageFile& language)
{
    // A damaged or versioned size may make the listed total too small; it never shows less
    // than what was written.
    const std::int64_t total = std::max(progress.BytesTotal, progress.BytesDone);
    QString text = Text(language, RestoreTexts::Progress,
                        {QString::number(progress.FilesDone), QString::number(progress.FilesTotal),
                         DataSizeText(progress.BytesDone), DataSizeText(total)});
    const QString left = TimeLeftText(elapsedMs, static_cast<double>(progress.BytesDone), static_cast<double>(total), language);
    return left.isEmpty() ? text : text + ", " + left;
}

QString TimeLeftText(qint64 elapsedMs, double done, double total, const LanguageFile& language)
{
    if (elapsedMs < TimeLeftAfterMs || done <= 0 || done >= total) return {};
    const double secondsLeft = static_cast<double>(elapsedMs) / 1000.0 * (total - done) / done;
    // A wild guess on a damaged size stays a number.
    const auto seconds = static_cast<qint64>(std::min(secondsLeft, 1e9) + 0.999);
    if (seconds <= SecondsShownUpTo) return Text(language, RestoreTexts::SecondsLeft, {QString::number(seconds)});
    return Text(language, RestoreTexts::MinutesLeft, {QString::number((seconds + 59) / 60)});
}

} // namespace velmora
