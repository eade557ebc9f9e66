/*
 * Gives the container formats one read path and one way to open them. ReadAt clips a request to
 * the media size, asks the format's ReadFromLibrary for piece after piece under the device's lock,
 * and fills what was not delivered with zeros. OpenContainer hands a path to the opener of its
 * format.
 */
#include "source/ContainerDevice.h"

#include <algorithm>
#include <sys/stat.h>

namespace velmora {

bool ContainerDevice::Exists() const
{
    struct stat info {};
    return ::stat(path_.c_str(), &info) == 0;
}

DeviceRead ContainerDevice::ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const
{
    // The offset is tested before the subtraction, which is unsigned and would wrap past the end.
    // With 1000 media bytes, 200 bytes asked at 900 give 100 available, and the read returns
    // EndsAfter(100).
    const std::uint64_t available = byteOffset >= mediaBytes_ ? 0 : std::min<std::uint64_t>(buffer.size(), mediaBytes_ - byteOffset);
    std::size_t done = 0;
    bool failed = false;
    {
        const std::lock_guard lock(readLock_);
        while (done < available) {
            const std::int64_t got = ReadFromLibrary(byteOffset + done, buffer.subspan(done, available - done));
            if (got <= 0) {
                // The library gives nothing inside the media: its data is missing or damaged.
                failed = true;
                break;
            }
            done += static_cast<std::size_t>(got);
        }
    }
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(done), buffer.end(), std::byte{0});
    // Tested first, so that a fault inside the media is not reported as its end.
    if (failed) return DeviceRead::FailsAfter(done);
    return done == buffer.size() ? DeviceRead::Whole(done) : DeviceRead::EndsAfter(done);
}

ContainerOpening OpenContainer(SourceFormat format, const std::string& path)
{
    switch (format) {
    case SourceFormat::E01: return OpenEwfImage(path);
    case SourceFormat::VHD:
    case SourceFormat::VHDX: return OpenVhdiImage(path);
    case SourceFormat::VMDK: return OpenVmdkImage(path);
    case SourceFormat::QCOW2: return OpenQcowImage(path);
    default: return ContainerProblem{.Fault = ContainerFault::NoLibrary, .Name = std::string(FormatName(format))};
    }
}

} // namespace velmora
