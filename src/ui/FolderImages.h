#pragma once

#include <QPixmap>

namespace velmora {

// The 16 × 16 folder images of the folder tree: yellow for a folder that still exists on
// the volume, green for one that no longer does.
QPixmap FolderImage(bool exists);

} // namespace velmora
