#include "ui/InformationBox.h"

#include "ui/MessageFrame.h"

#include <QLabel>
#include <QPushButton>

namespace velmora {

InformationBox::InformationBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    InfoLabel = BuildMessageFrame(*this, "InformationBox", "Information");

    // "OK" is the same in every language, so it is never looked up.
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(108, 120, 75, 25);
    Button1->setFocusPolicy(Qt::StrongFocus);
    // Escape and the close box reject the dialog; OK ends it the same way.
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
}

void InformationBox::ShowInformation(const QString& caption, const QString& text)
{
    setWindowTitle(caption);
    InfoLabel->setText(text);
    exec();
}

} // namespace velmora
