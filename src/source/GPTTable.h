#pragma once

#include "source/PartitionTable.h"
#include "volume/VolumeDevice.h"

#include <cstdint>

namespace velmora {

// Reads the GPT of `disk` into `table` (Scheme GPT), trying 512- and then 4096-byte sectors:
// from the primary header and entries, else from the backup ones at the disk's end, each
// header proved by its CRC. False when neither header is found at either sector size.
bool ReadGPT(const VolumeDevice& disk, std::uint64_t diskBytes, PartitionTable& table);

} // namespace velmora
