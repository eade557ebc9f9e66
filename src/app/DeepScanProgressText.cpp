/*
 * Builds the progress line from up to three parts: the bytes read of the total, the speed, and the
 * time left, the last two appended only once they can be worked out.
 */
#include "app/DeepScanProgressText.h"
#include "app/DataSizeText.h"

#include "app/RestoreProgressText.h"
#include "language/DeepScanTexts.h"
#include "ui/LanguageText.h"

#include <QLocale>

#include <algorithm>

namespace velmora {

namespace {

// Before this, a speed says more about the cache than about the disk.
constexpr qint64 SpeedAfterMs = 1000;

} // namespace

QString DeepScanProgressText(std::uint64_t done, std::uint64_t total, qint64 elapsedMs, const LanguageFile& language)
{
    // A total below what was already read is raised to it, so the line cannot claim more read than
    // there is.
    total = std::max(total, done);
    QString text = Text(language, DeepScanTexts::Progress, {DataSizeText(done), DataSizeText(total)});
    if (elapsedMs < SpeedAfterMs || done == 0) return text;
    // Bytes times 1000 over milliseconds: 300,000,000 bytes in 2000 ms give 150,000,000 a second.
    // The return above keeps the divisor from being zero.
    const double perSecond = static_cast<double>(done) * 1000.0 / static_cast<double>(elapsedMs);
    text += ", " + Text(language, DeepScanTexts::Speed, {DataSizeText(static_cast<std::uint64_t>(perSecond))});
    const QString left = TimeLeftText(elapsedMs, static_cast<double>(done), static_cast<double>(total), language);
    return left.isEmpty() ? text : text + ", " + left;
}

} // namespace velmora
