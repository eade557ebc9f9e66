#pragma once

#include <QFont>

namespace velmora {

// The product's font: "Segoe UI" where that family is installed, else the desktop's
// sans-serif, always sized in pixels so fixed layouts keep their proportions.
QFont UiFont(int pixelSize, bool bold = false);

} // namespace velmora
