#include "ui/MessageFrame.h"

#include "ui/FixedBox.h"

#include <QDialog>
#include <QLabel>

namespace velmora {

QLabel* BuildMessageFrame(QDialog& box, const char* objectName, const QString& title)
{
    SetUpFixedBox(box, objectName, title, {294, 171});
    auto* label = new QLabel(&box);
    label->setObjectName("messageLabel");
    label->setGeometry(16, 32, 260, 68);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace velmora
