#pragma once

#include <QString>

class QWidget;

namespace velmora {

// What a window shows, as text: its title, the entries of its drop-down lists and the
// captions of its visible buttons, one per line ("title: Velmora", "choice: ...",
// "button: Find"). Printed by the hidden --quit-when-shown, so a check of the installed
// program sees that the window came up with its language's texts and the volumes it was given.
QString FirstScreenReport(const QWidget& window);

} // namespace velmora
