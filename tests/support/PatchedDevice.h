#pragma once

#include "volume/VolumeDevice.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace velmora::test {

// Reads through to another device, with some of its bytes replaced: a volume changed after
// the scan, without writing to the image the device reads.
class PatchedDevice final : public VolumeDevice {
public:
    explicit PatchedDevice(std::shared_ptr<const VolumeDevice> inner) : inner_(std::move(inner)) {}

    void Patch(std::uint64_t offset, std::vector<std::byte> bytes) { patches_.emplace_back(offset, std::move(bytes)); }

    bool Exists() const override { return inner_->Exists(); }
    DeviceRead ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const override
    {
        const DeviceRead read = inner_->ReadAt(byteOffset, buffer);
        for (const auto& [at, bytes] : patches_) {
            const std::uint64_t begin = std::max(at, byteOffset);
            const std::uint64_t end = std::min(at + bytes.size(), byteOffset + read.Bytes);
            for (std::uint64_t i = begin; i < end; ++i) buffer[i - byteOffset] = bytes[i - at];
        }
        return read;
    }

private:
    std::shared_ptr<const VolumeDevice> inner_;
    std::vector<std::pair<std::uint64_t, std::vector<std::byte>>> patches_;
};

} // namespace velmora::test
