#include "ui/ConfirmationBox.h"

#include "ui/MessageFrame.h"

#include <QLabel>
#include <QPushButton>

namespace velmora {

ConfirmationBox::ConfirmationBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    InfoLabel = BuildMessageFrame(*this, "ConfirmationBox", "Confirmation");

    // Yes is created first so it leads the tab order and takes the focus at first.
    Button1 = new QPushButton("Yes", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(64, 120, 75, 25);
    Button2 = new QPushButton("No", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(152, 120, 75, 25);
    // A click must move the focus too: the next showing starts where the last one ended.
    for (QPushButton* button : {Button1, Button2}) button->setFocusPolicy(Qt::StrongFocus);

    connect(Button1, &QPushButton::clicked, this, [this] {
        Choice = true;
        close();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::close);
}

void ConfirmationBox::showEvent(QShowEvent* event)
{
    Choice = false;
    QDialog::showEvent(event);
}

bool ConfirmationBox::Ask(const QString& caption, const QString& text, const QString& yesText, const QString& noText)
{
    setWindowTitle(caption);
    InfoLabel->setText(text);
    Button1->setText(yesText);
    Button2->setText(noText);
    exec();
    return Choice;
}

} // namespace velmora
