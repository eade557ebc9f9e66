#pragma once

#include "ui/NextAnswer.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

// The confirmation box: a question with Yes and No. It is created once and reused, so a
// later showing starts on the button that had the focus when it last closed.
class ConfirmationBox final : public QDialog {
    Q_OBJECT

public:
    explicit ConfirmationBox(QWidget* parent = nullptr);

    // Sets the caption, the question and the two button texts, shows the box modally and
    // returns Choice.
    bool Ask(const QString& caption, const QString& text, const QString& yesText, const QString& noText);

    // True only when the last showing was answered with Yes.
    bool Choice = false;

    // For tests: the next Ask of any confirmation box returns this answer at once (true:
    // Yes) without showing the box.
    static void SetNextAnswer(bool yes);
    // The caption and question that answered showing would have shown.
    static std::optional<AnsweredShowing> Answered();

protected:
    void showEvent(QShowEvent* event) override;

private:
    static inline NextAnswer<bool> nextAnswer_;

    // Controls, named as their objectName.
    QLabel* messageLabel;
    QPushButton* yesButton;
    QPushButton* noButton;
};

} // namespace velmora
