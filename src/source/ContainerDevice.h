#pragma once

#include "source/ContainerProblem.h"
#include "source/SourceFormat.h"
#include "volume/VolumeDevice.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

namespace velmora {

// A disk image read through its container library (libewf, libvhdi, libvmdk, libqcow).
// The library's handle stays open, read-only, for the device's life; reads are
// serialised because a handle keeps a read position and caches of its own.
class ContainerDevice : public VolumeDevice {
public:
    explicit ContainerDevice(std::string path, std::uint64_t mediaBytes)
        : path_(std::move(path)), mediaBytes_(mediaBytes) {}

    bool Exists() const override;
    DeviceRead ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const override;

    // The size of the disk inside the container.
    std::uint64_t MediaBytes() const { return mediaBytes_; }

protected:
    // One read from the library: bytes read, or a negative value on an error.
    virtual std::int64_t ReadFromLibrary(std::uint64_t byteOffset, std::span<std::byte> buffer) const = 0;

private:
    std::string path_;
    std::uint64_t mediaBytes_;
    mutable std::mutex readLock_;
};

// What opening a container gave: the device, or why it could not be opened.
using ContainerOpening = std::variant<std::shared_ptr<ContainerDevice>, ContainerProblem>;

// Opens `path` as `format` (E01, VHD, VHDX, VMDK or QCOW2) through its library.
ContainerOpening OpenContainer(SourceFormat format, const std::string& path);

ContainerOpening OpenEwfImage(const std::string& path);
ContainerOpening OpenVhdiImage(const std::string& path);
ContainerOpening OpenVmdkImage(const std::string& path);
ContainerOpening OpenQcowImage(const std::string& path);

} // namespace velmora
