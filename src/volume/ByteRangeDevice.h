#pragma once

#include "volume/VolumeDevice.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace velmora {

// A partition, or a volume found on a disk: `length` bytes of another device from `start`
// (fewer when that would pass 2^64). The range's end is the device's end: reads never
// reach the next partition.
class ByteRangeDevice final : public VolumeDevice {
public:
    ByteRangeDevice(std::shared_ptr<const VolumeDevice> whole, std::uint64_t start, std::uint64_t length)
        : whole_(std::move(whole)), start_(start), length_(std::min(length, UINT64_MAX - start)) {}

    bool Exists() const override { return whole_->Exists(); }

    DeviceRead ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const override
    {
        const std::uint64_t inside = byteOffset >= length_ ? 0 : std::min<std::uint64_t>(buffer.size(), length_ - byteOffset);
        const auto head = buffer.first(static_cast<std::size_t>(inside));
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(inside), buffer.end(), std::byte{0});
        if (!head.empty()) {
            const DeviceRead read = whole_->ReadAt(start_ + byteOffset, head);
            if (!read) return read;
        }
        return inside == buffer.size() ? DeviceRead::Whole(buffer.size()) : DeviceRead::EndsAfter(head.size());
    }

    std::uint64_t NextDataAt(std::uint64_t byteOffset) const override
    {
        if (byteOffset >= length_) return UINT64_MAX;
        const std::uint64_t next = whole_->NextDataAt(start_ + byteOffset);
        return next >= start_ + length_ ? UINT64_MAX : next - start_;
    }

    const VolumeDevice& Whole() const { return *whole_; }
    std::uint64_t Start() const { return start_; }
    std::uint64_t Length() const { return length_; }

private:
    std::shared_ptr<const VolumeDevice> whole_;
    std::uint64_t start_;
    std::uint64_t length_;
};

} // namespace velmora
