/*
 * Gives widgets a common look through their palette, font and size.
 */
#include "ui/FixedBox.h"

#include "ui/UiFont.h"

#include <QString>
#include <QWidget>

namespace velmora {

void PaintWhite(QWidget& widget)
{
    QPalette white = widget.palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    widget.setPalette(white);
    // A child widget does not fill its background by default, so the white would not show without
    // this.
    widget.setAutoFillBackground(true);
}

void SetUpFixedBox(QDialog& box, const char* objectName, const QString& title, QSize size)
{
    box.setObjectName(objectName);
    box.setWindowTitle(title);
    box.setFixedSize(size);
    box.setFont(UiFont(13));
    PaintWhite(box);
}

} // namespace velmora
