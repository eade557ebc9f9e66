#pragma once

class QApplication;

namespace velmora {

// Gives the application the "Auric" look: a warm light theme with gold accents. It also
// registers the user interface's compiled-in resources (the style and the icon
// ":/velmora/velmora.svg"). Without the style resource the standard look stays.
void ApplyAuricStyle(QApplication& app);

} // namespace velmora
