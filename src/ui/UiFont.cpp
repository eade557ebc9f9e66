#include "ui/UiFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace velmora {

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

} // namespace velmora
