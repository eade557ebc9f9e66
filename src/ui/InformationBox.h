#pragma once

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

    QLabel* InfoLabel;
    QPushButton* Button1;
};

} // namespace velmora
