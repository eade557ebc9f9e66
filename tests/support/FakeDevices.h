#pragma once

#include "volume/VolumeDevice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace velmora::test {

// An in-memory volume that records every read and can refuse reads on demand.
class RecordingDevice final : public VolumeDevice {
public:
    struct Read {
        std::uint64_t offset;
        std::size_t size;
    };

    explicit RecordingDevice(std::vector<std::byte> bytes = {}) : bytes_(std::move(bytes)) {}

    std::function<bool(std::uint64_t offset, std::size_t size)> refuse;
    bool exists = true;

    bool Exists() const override { return exists; }

    bool ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const override
    {
        reads.push_back({offset, buffer.size()});
        if (refuse && refuse(offset, buffer.size())) return false;
        const auto n = offset >= bytes_.size() ? 0 : std::min<std::uint64_t>(buffer.size(), bytes_.size() - offset);
        if (n > 0) std::memcpy(buffer.data(), bytes_.data() + offset, static_cast<std::size_t>(n));
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.end(), std::byte{0});
        return true;
    }

    std::vector<std::byte>& Bytes() { return bytes_; }
    mutable std::vector<Read> reads;

private:
    std::vector<std::byte> bytes_;
};

} // namespace velmora::test
