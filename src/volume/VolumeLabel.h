#pragma once

#include "volume/Volume.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// The label of `volume`, whose geometry ReadBootSector has read: the $VOLUME_NAME of
// record 3 ($Volume), found through the MFT's first cluster and the boot sector's file
// record size, its fixups applied and its attributes walked. Empty when the volume has
// no label; nothing when the record or its name cannot be read or is damaged.
std::optional<std::u16string> ReadVolumeLabel(const Volume& volume);

} // namespace velmora
