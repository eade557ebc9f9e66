#pragma once

#include <QFont>

namespace velmora {

// The product's font: "Segoe UI" where that family is installed, else the desktop's
// sans-serif, always sized in pixels so fixed layouts keep their proportions.
QFont UiFont(int pixelSize, bool bold = false);

// The font of the preview's hex view, sized in pixels: one whose printable ASCII all takes
// one advance, so the offsets, the hex bytes and the character column line up. The
// desktop's fixed font where it draws so, else the first installed family that does (the
// ones the font database calls fixed-pitch first), else whatever "monospace" gives.
QFont FixedPitchFont(int pixelSize);

} // namespace velmora
