#pragma once

#include "volume/VolumeDevice.h"

#include <cstdint>
#include <optional>

namespace velmora {

// How many 512-byte strides from the start of a bare MFT are looked at for its first
// file record: a few records of any size NTFS uses, so a garbage file is turned down fast.
inline constexpr std::uint64_t RecordSizeProbeStrides = 64;

// The size of the file record at `byte` of `device`, from its own header: "FILE", an
// update sequence whose strides give a power-of-two size from 512 bytes to the largest
// record accepted, and an allocated size in its header that agrees. Nothing otherwise,
// or when the read fails.
std::optional<std::int32_t> RecordSizeAt(const VolumeDevice& device, std::uint64_t byte);

// The record size of a device whose bytes are an MFT, from the first file record among
// its first RecordSizeProbeStrides strides; nothing when none is there.
std::optional<std::int32_t> MFTRecordSizeOf(const VolumeDevice& device);

} // namespace velmora
