#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

// Why a device read gave fewer bytes than asked.
enum class DeviceReadStop : std::uint8_t {
    None,        // every byte was read
    EndOfDevice, // the device or image ends before the range does
    Failed,      // the device could not read (an I/O error, a vanished file, no access)
};

// What one device read gave: the bytes read from the start of the buffer and, when that is
// fewer than asked, why the rest was not. Bytes past `Bytes` are zeros, never stale data.
struct DeviceRead {
    std::size_t Bytes = 0;
    DeviceReadStop Stop = DeviceReadStop::None;

    explicit operator bool() const { return Stop == DeviceReadStop::None; }

    static DeviceRead Whole(std::size_t bytes) { return {bytes, DeviceReadStop::None}; }
    static DeviceRead EndsAfter(std::size_t bytes) { return {bytes, DeviceReadStop::EndOfDevice}; }
    static DeviceRead FailsAfter(std::size_t bytes) { return {bytes, DeviceReadStop::Failed}; }
};

// Raw, read-only access to the bytes of one volume (a block device or an image file).
// The platform layer implements it for real devices; tests and fuzzers use memory.
class VolumeDevice {
public:
    virtual ~VolumeDevice() = default;

    // Does the volume's device node or image file exist?
    virtual bool Exists() const = 0;

    // Reads buffer.size() bytes at byteOffset. A read that ends at the device's end or on a
    // failure says so and how far it got; what it did not read is zero. Only a read of the
    // whole range succeeds: a missing stretch is never passed off as zeros that were read.
    virtual DeviceRead ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const = 0;

    // The first byte at or after `byteOffset` that may hold data. A sparse image's holes
    // hold nothing but zeros, so a search of a whole disk skips them; a device that cannot
    // tell gives `byteOffset` itself, and one with no data after it gives its end (or
    // UINT64_MAX), where a read says that the device has ended.
    virtual std::uint64_t NextDataAt(std::uint64_t byteOffset) const { return byteOffset; }
};

// For probes of a device's head or tail whatever its size (a partition table, a file
// system signature): true unless the device failed; past its end the buffer holds zeros.
inline bool ReadAvailable(const VolumeDevice& device, std::uint64_t byteOffset, std::span<std::byte> buffer)
{
    return device.ReadAt(byteOffset, buffer).Stop != DeviceReadStop::Failed;
}

} // namespace velmora
