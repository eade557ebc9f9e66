#pragma once

#include "ui/NextAnswer.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

// The information box: a message and an OK button. The program shows its messages here
// instead of the system's message boxes so they look the same everywhere.
class InformationBox final : public QDialog {
    Q_OBJECT

public:
    explicit InformationBox(QWidget* parent = nullptr);

    // Sets the caption and the message, then shows the box modally until it is closed.
    void ShowInformation(const QString& caption, const QString& text);

    // For tests: the next ShowInformation of any information box returns at once, as if
    // OK had been clicked, without showing the box.
    static void AnswerNextWithOk();
    // For tests: an answer set earlier and never used is dropped, and the next box shows.
    static void ShowNext();
    // The caption and message that answered showing would have shown.
    static std::optional<AnsweredShowing> Answered();

private:
    static inline NextAnswer<bool> nextAnswer_;

    // Controls, named as their objectName.
    QLabel* messageLabel;
    QPushButton* okButton;
};

} // namespace velmora
