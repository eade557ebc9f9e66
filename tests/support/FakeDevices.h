#pragma once

#include "volume/Volume.h"
#include "volume/VolumeDevice.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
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

    DeviceRead ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const override
    {
        reads.push_back({offset, buffer.size()});
        if (refuse && refuse(offset, buffer.size())) {
            std::fill(buffer.begin(), buffer.end(), std::byte{0});
            return DeviceRead::FailsAfter(0);
        }
        const auto n = offset >= bytes_.size() ? 0 : std::min<std::uint64_t>(buffer.size(), bytes_.size() - offset);
        if (n > 0) std::memcpy(buffer.data(), bytes_.data() + offset, static_cast<std::size_t>(n));
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.end(), std::byte{0});
        return n == buffer.size() ? DeviceRead::Whole(buffer.size()) : DeviceRead::EndsAfter(static_cast<std::size_t>(n));
    }

    std::vector<std::byte>& Bytes() { return bytes_; }
    mutable std::vector<Read> reads;

private:
    std::vector<std::byte> bytes_;
};

// A volume "C:" over a RecordingDevice of `bytes`, with `geometry` until a test reads its
// boot sector.
struct RecordedVolume {
    std::shared_ptr<RecordingDevice> device;
    Volume volume;

    explicit RecordedVolume(std::vector<std::byte> bytes, VolumeGeometry geometry = {512, 8, 100, 4})
        : device(std::make_shared<RecordingDevice>(std::move(bytes)))
    {
        volume.DriveName = "C:";
        volume.Device = device;
        volume.Geometry = geometry;
    }
};

// A device that fails where a test says, in front of a sound one: byte ranges that cannot
// be read (bad sectors), an end before the real one (an image cut short), and a point
// after which it answers no read at all (a disk unplugged mid-scan). A read stops at the
// first byte it cannot give, as a real device's does.
class FaultyDevice final : public VolumeDevice {
public:
    struct Range {
        std::uint64_t Begin;
        std::uint64_t End; // one past the last bad byte
    };

    explicit FaultyDevice(std::shared_ptr<const VolumeDevice> sound) : sound_(std::move(sound)) {}

    std::vector<Range> BadRanges;
    std::uint64_t EndsAt = std::numeric_limits<std::uint64_t>::max();
    // Reads answered before the device stops answering; the maximum: never stops.
    std::uint64_t AnswersReads = std::numeric_limits<std::uint64_t>::max();

    bool Exists() const override { return sound_->Exists(); }

    DeviceRead ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const override
    {
        std::fill(buffer.begin(), buffer.end(), std::byte{0});
        if (answered_.fetch_add(1) >= AnswersReads) return DeviceRead::FailsAfter(0);
        const std::uint64_t end = offset + buffer.size();
        std::uint64_t failsAt = end;
        for (const Range& bad : BadRanges)
            if (bad.Begin < end && bad.End > offset) failsAt = std::min(failsAt, std::max(bad.Begin, offset));
        const std::uint64_t stopsAt = std::min(failsAt, std::max(EndsAt, offset));
        const auto good = static_cast<std::size_t>(stopsAt - offset);
        if (good > 0) {
            const DeviceRead read = sound_->ReadAt(offset, buffer.first(good));
            if (!read) return read;
        }
        if (good == buffer.size()) return DeviceRead::Whole(good);
        return failsAt <= stopsAt && failsAt < end ? DeviceRead::FailsAfter(good) : DeviceRead::EndsAfter(good);
    }

    std::uint64_t ReadsAnswered() const { return answered_.load(); }

private:
    std::shared_ptr<const VolumeDevice> sound_;
    mutable std::atomic<std::uint64_t> answered_{0};
};

} // namespace velmora::test
