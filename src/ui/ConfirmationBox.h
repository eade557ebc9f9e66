#pragma once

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

    QLabel* InfoLabel;
    QPushButton* Button1; // Yes
    QPushButton* Button2; // No

    // True only when the last showing was answered with Yes.
    bool Choice = false;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace velmora
