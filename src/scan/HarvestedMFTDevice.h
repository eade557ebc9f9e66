#pragma once

#include "scan/FoundFileSystem.h"
#include "volume/VolumeDevice.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// The records a search of a disk found, laid out as an MFT: byte n * recordSize reads
// record n from the fragment that holds it, on the searched device. A record no fragment
// holds reads as zeros (it was not found, which is neither a record nor a failed read); a
// read of the disk that fails fails as the disk's does. The device ends after the last
// record found.
class HarvestedMFTDevice final : public VolumeDevice {
public:
    // Fragments that overlap one before them, or whose bytes 64 bits cannot hold, are left out.
    HarvestedMFTDevice(std::shared_ptr<const VolumeDevice> searched, const std::vector<MFTFragment>& fragments,
                       std::uint32_t recordSize);

    bool Exists() const override { return searched_->Exists(); }
    DeviceRead ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const override;

    // The bytes up to the end of the last record found.
    std::uint64_t Bytes() const { return bytes_; }

private:
    // One fragment in bytes: [Begin, End) of the MFT, from DiskByte of the searched device.
    struct Placed {
        std::uint64_t Begin = 0;
        std::uint64_t End = 0;
        std::uint64_t DiskByte = 0;
    };

    std::shared_ptr<const VolumeDevice> searched_;
    std::vector<Placed> placed_; // in record order, none overlapping
    std::uint64_t bytes_ = 0;
};

} // namespace velmora
