#pragma once

#include "platform/VolumeProbe.h"

#include <cstddef>
#include <span>

namespace velmora {

// Type and label of the file system whose first bytes are `head`, by libblkid's
// superblock probe over an in-memory copy (for volumes inside containers and partitions,
// which have no device node of their own). A megabyte holds every superblock it looks at.
VolumeProbe ProbeBytesWithBlkid(std::span<const std::byte> head);

inline constexpr std::size_t BytesProbeHeadSize = std::size_t{1} << 20;

} // namespace velmora
