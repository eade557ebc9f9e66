#include "ui/MessageFrame.h"

#include "ui/UiFont.h"

#include <QDialog>
#include <QLabel>

namespace velmora {

QLabel* BuildMessageFrame(QDialog& box, const QString& objectName, const QString& title)
{
    box.setObjectName(objectName);
    box.setWindowTitle(title);
    box.setFixedSize(294, 171);
    box.setFont(UiFont(13));
    QPalette white = box.palette();
    white.setColor(QPalette::Window, Qt::white);
    box.setPalette(white);
    box.setAutoFillBackground(true);

    auto* label = new QLabel(&box);
    label->setObjectName("InfoLabel");
    label->setGeometry(16, 32, 260, 68);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace velmora
