#include "ui/UiFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace velmora {

namespace {

// Measured, not taken from the font's fixed-pitch flag: fontconfig leaves the flag off
// for families such as Noto Sans Mono whose ASCII is monospaced but whose other glyphs
// are not, and a family flagged fixed-pitch may still be drawn by another one.
bool DrawsAsciiAtOneAdvance(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QChar(u' '));
    if (advance <= 0) return false;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        if (metrics.horizontalAdvance(QChar(c)) != advance) return false;
    return true;
}

QFont Regular(QFont font, int pixelSize)
{
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

} // namespace

QFont UiFont(int pixelSize, bool bold)
{
    static const QString preferred = QStringLiteral("Segoe UI");
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (QFontDatabase::families().contains(preferred, Qt::CaseInsensitive)) {
        font.setFamily(preferred);
    } else {
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont FixedPitchFont(int pixelSize)
{
    const QFont desktop = Regular(QFontDatabase::systemFont(QFontDatabase::FixedFont), pixelSize);
    if (DrawsAsciiAtOneAdvance(desktop)) return desktop;
    QStringList families = QFontDatabase::families();
    std::stable_partition(families.begin(), families.end(),
                          [](const QString& family) { return QFontDatabase::isFixedPitch(family); });
    for (const QString& family : families) {
        const QFont font = Regular(QFont(family), pixelSize);
        if (DrawsAsciiAtOneAdvance(font)) return font;
    }
    return Regular(QFont(QStringLiteral("monospace")), pixelSize);
}

} // namespace velmora
