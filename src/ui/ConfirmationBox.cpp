#include "ui/ConfirmationBox.h"

#include "ui/FixedBox.h"
#include "ui/MessageFrame.h"

#include <QLabel>
#include <QPushButton>

namespace velmora {

ConfirmationBox::ConfirmationBox(QWidget* parent) : QDialog(parent, BoxWindowFlags)
{
    messageLabel = BuildMessageFrame(*this, "ConfirmationBox", "Confirmation");

    // Yes is created first so it leads the tab order and takes the focus at first.
    yesButton = new QPushButton("Yes", this);
    yesButton->setObjectName("yesButton");
    yesButton->setGeometry(64, 120, 75, 25);
    noButton = new QPushButton("No", this);
    noButton->setObjectName("noButton");
    noButton->setGeometry(152, 120, 75, 25);
    // A click must move the focus too: the next showing starts where the last one ended.
    for (QPushButton* button : {yesButton, noButton}) button->setFocusPolicy(Qt::StrongFocus);

    connect(yesButton, &QPushButton::clicked, this, [this] {
        Choice = true;
        close();
    });
    connect(noButton, &QPushButton::clicked, this, &QDialog::close);
}

void ConfirmationBox::showEvent(QShowEvent* event)
{
    Choice = false;
    QDialog::showEvent(event);
}

bool ConfirmationBox::Ask(const QString& caption, const QString& text, const QString& yesText, const QString& noText)
{
    setWindowTitle(caption);
    yesButton->setText(yesText);
    noButton->setText(noText);
    ShowMessageText(*this, *messageLabel, text, {yesButton, noButton});
    if (const auto answer = nextAnswer_.Take(caption, text)) {
        Choice = *answer;
        return Choice;
    }
    exec();
    return Choice;
}

void ConfirmationBox::SetNextAnswer(bool yes) { nextAnswer_.Set(yes); }

std::optional<AnsweredShowing> ConfirmationBox::Answered() { return nextAnswer_.Answered(); }

} // namespace velmora
