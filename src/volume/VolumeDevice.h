#pragma once

#include <cstdint>
#include <span>

namespace velmora {

// Raw, read-only access to the bytes of one volume (a block device or an image file).
// The platform layer implements it for real devices; tests and fuzzers use memory.
class VolumeDevice {
public:
    virtual ~VolumeDevice() = default;

    // Does the volume's device node or image file exist?
    virtual bool Exists() const = 0;

    // Reads buffer.size() bytes at byteOffset. False when the volume cannot be opened or
    // the read fails. A short read (past the end) counts as success, and the bytes that
    // were not read are set to zero.
    virtual bool ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const = 0;
};

} // namespace velmora
