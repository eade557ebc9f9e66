#pragma once

#include "source/PartitionTable.h"
#include "volume/VolumeDevice.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velmora {

// What the MBR and GPT readers share.

// `count` bytes from `offset` of a disk of `diskBytes` bytes; nothing when they do not lie
// inside the disk or cannot be read.
std::optional<std::vector<std::byte>> ReadDiskBytes(const VolumeDevice& disk, std::uint64_t diskBytes,
                                                    std::uint64_t offset, std::uint64_t count);

// Whether `bytes` hold `text` at `offset`.
bool HasText(std::span<const std::byte> bytes, std::size_t offset, std::string_view text);

// Adds `partition` to the table, or leaves it out with a problem noted when it starts past
// the disk's end.
void AddPartition(PartitionTable& table, std::uint64_t diskBytes, Partition partition);

} // namespace velmora
