#pragma once

#include <QDialog>
#include <QSize>

class QString;
class QWidget;

namespace velmora {

// The frame of every box: a title and a close box, neither minimize nor maximize.
inline constexpr Qt::WindowFlags BoxWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Black text on a filled white background: the boxes, the main window and the preview's strips.
void PaintWhite(QWidget& widget);

// What the fixed-size boxes share: their object name, title and size, the program's 13 px
// font and the white background.
void SetUpFixedBox(QDialog& box, const char* objectName, const QString& title, QSize size);

} // namespace velmora
