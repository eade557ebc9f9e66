#pragma once

class QDialog;
class QLabel;
class QString;

namespace velmora {

// The frame the information and confirmation boxes share: a fixed 294 x 171 white box in
// the program's 13 px font, with the centred, wrapped message label ("messageLabel") it
// returns.
QLabel* BuildMessageFrame(QDialog& box, const char* objectName, const QString& title);

} // namespace velmora
