#pragma once

// Whether a text, drawn in a font, puts its characters in columns: every character takes
// the advance of the first and every line is that advance times its length, measured
// with the font's own metrics, as the widget that shows the text draws it.

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <string>

namespace velmora::test {

// The first character or line of `text` that takes another width in `font`, described;
// empty when all of it is in columns.
inline std::string OutOfColumn(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const QString lines = QString(text).remove(u'\n');
    if (lines.isEmpty()) return {};
    const qreal advance = metrics.horizontalAdvance(lines.front());
    for (const QChar c : lines) {
        const qreal width = metrics.horizontalAdvance(c);
        if (width != advance)
            return QString("'%1' takes %2 px, '%3' %4 px")
                .arg(c)
                .arg(width)
                .arg(lines.front())
                .arg(advance)
                .toStdString();
    }
    for (const QString& line : text.split(u'\n')) {
        const qreal width = metrics.horizontalAdvance(line);
        if (std::abs(width - advance * line.size()) > 0.5)
            return QString("the line \"%1\" takes %2 px, not %3")
                .arg(line)
                .arg(width)
                .arg(advance * line.size())
                .toStdString();
    }
    return {};
}

} // namespace velmora::test
