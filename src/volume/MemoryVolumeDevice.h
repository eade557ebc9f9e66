/*
 * Serves volume reads from a byte vector, zero-filling whatever part of the buffer lies past its
 * end and reporting how far the data went.
 */
#pragma once

#include "volume/VolumeDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmora {

// A volume held in memory: for tests, fuzzing and synthetic images.
class MemoryVolumeDevice final : public VolumeDevice {
public:
    explicit MemoryVolumeDevice(std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {}

    bool Exists() const override { return true; }

    DeviceRead ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const override
    {
        // With 1000 bytes held, reading 512 at offset 600 copies 400, zeroes 112 and returns
        // EndsAfter(400).
        const auto available = byteOffset >= bytes_.size()
                                   ? 0
                                   : std::min<std::uint64_t>(buffer.size(), bytes_.size() - byteOffset);
        if (available > 0) std::memcpy(buffer.data(), bytes_.data() + byteOffset, static_cast<std::size_t>(available));
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(available), buffer.end(), std::byte{0});
        const auto read = static_cast<std::size_t>(available);
        return read == buffer.size() ? DeviceRead::Whole(read) : DeviceRead::EndsAfter(read);
    }

    // Gives out the stored vector itself, so changes made through it show in later reads.
    std::vector<std::byte>& Bytes() { return bytes_; }

private:
    std::vector<std::byte> bytes_;
};

} // namespace velmora
