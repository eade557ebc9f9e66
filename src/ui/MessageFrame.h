#pragma once

#include <initializer_list>

class QDialog;
class QLabel;
class QPushButton;
class QString;

namespace velmora {

// The frame the information and confirmation boxes share: a 294 x 171 white box in the
// program's 13 px font, with the centred, wrapped message label ("messageLabel") it
// returns.
QLabel* BuildMessageFrame(QDialog& box, const char* objectName, const QString& title);

// Puts `text` into the message label and sizes the box to it: the usual size for a short
// message, wider for a word or path that does not wrap, taller for more lines. The
// buttons stay centred in their row under the text.
void ShowMessageText(QDialog& box, QLabel& label, const QString& text, std::initializer_list<QPushButton*> buttons);

} // namespace velmora
