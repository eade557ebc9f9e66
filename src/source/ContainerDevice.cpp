#include "source/ContainerDevice.h"

#include <algorithm>
#include <sys/stat.h>

namespace velmora {

bool ContainerDevice::Exists() const
{
    struct stat info {};
    return ::stat(path_.c_str(), &info) == 0;
}

bool ContainerDevice::ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const
{
    // Past the media's end reads as zeros, as a short read of a raw image does.
    const std::uint64_t available = byteOffset >= mediaBytes_ ? 0 : std::min<std::uint64_t>(buffer.size(), mediaBytes_ - byteOffset);
    std::size_t done = 0;
    {
        const std::lock_guard lock(readLock_);
        while (done < available) {
            const std::int64_t got = ReadFromLibrary(byteOffset + done, buffer.subspan(done, available - done));
            if (got < 0) return false;
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
    }
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(done), buffer.end(), std::byte{0});
    return true;
}

ContainerOpening OpenContainer(SourceFormat format, const std::string& path)
{
    switch (format) {
    case SourceFormat::E01: return OpenEwfImage(path);
    case SourceFormat::VHD:
    case SourceFormat::VHDX: return OpenVhdiImage(path);
    case SourceFormat::VMDK: return OpenVmdkImage(path);
    case SourceFormat::QCOW2: return OpenQcowImage(path);
    default: return std::string("no container library reads ") + std::string(FormatName(format));
    }
}

} // namespace velmora
