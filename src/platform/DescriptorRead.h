#pragma once

#include "volume/VolumeDevice.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

// Reads buffer.size() bytes at `byteOffset` of the open descriptor `fd`, in as many pread(2)
// calls as it takes (an interrupted call is repeated). The read ends early at the end of the
// file or on an error, which errno then names; the bytes it did not read are zeros.
DeviceRead ReadDescriptorAt(int fd, std::uint64_t byteOffset, std::span<std::byte> buffer);

} // namespace velmora
