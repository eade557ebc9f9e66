#include "ui/InformationBox.h"

#include "ui/FixedBox.h"
#include "ui/MessageFrame.h"

#include <QLabel>
#include <QPushButton>

namespace velmora {

InformationBox::InformationBox(QWidget* parent) : QDialog(parent, BoxWindowFlags)
{
    messageLabel = BuildMessageFrame(*this, "InformationBox", "Information");

    // "OK" is the same in every language, so it is never looked up.
    okButton = new QPushButton("OK", this);
    okButton->setObjectName("okButton");
    okButton->setGeometry(108, 120, 75, 25);
    okButton->setFocusPolicy(Qt::StrongFocus);
    // Escape and the close box reject the dialog; OK ends it the same way.
    connect(okButton, &QPushButton::clicked, this, &QDialog::close);
}

void InformationBox::ShowInformation(const QString& caption, const QString& text)
{
    setWindowTitle(caption);
    ShowMessageText(*this, *messageLabel, text, {okButton});
    if (nextAnswer_.Take(caption, text)) return;
    exec();
}

void InformationBox::AnswerNextWithOk() { nextAnswer_.Set(true); }

void InformationBox::ShowNext() { nextAnswer_.Clear(); }

std::optional<AnsweredShowing> InformationBox::Answered() { return nextAnswer_.Answered(); }

} // namespace velmora
