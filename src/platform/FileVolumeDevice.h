#pragma once

#include "volume/VolumeDevice.h"

#include <memory>
#include <string>

namespace velmora {

// A block device or a raw image file, opened read-only for each read and closed again,
// so no handle outlives a call, unless a descriptor was handed over to read through. It
// is never opened for writing. Reads into a page buffer
// map the file's pages privately where they can (see MapFileInto).
class FileVolumeDevice final : public VolumeDevice {
public:
    explicit FileVolumeDevice(std::string path) : path_(std::move(path)) {}
    // Reads through `descriptor`, a read-only descriptor of `path` handed over by someone
    // with the rights this user lacks (udisks2); the device owns it and closes it last.
    FileVolumeDevice(std::string path, int descriptor);

    const std::string& Path() const { return path_; }

    bool Exists() const override;
    DeviceRead ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const override;
    // An image file's next data by SEEK_DATA; a block device's is where it is asked.
    std::uint64_t NextDataAt(std::uint64_t byteOffset) const override;

private:
    std::string path_;
    std::shared_ptr<const int> held_; // the handed-over descriptor, if any
};

} // namespace velmora
