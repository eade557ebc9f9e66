#include "platform/FileVolumeDevice.h"

#include "platform/DescriptorRead.h"
#include "volume/PageMemory.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

FileVolumeDevice::FileVolumeDevice(std::string path, int descriptor)
    : path_(std::move(path)), held_(new int(descriptor), [](const int* fd) {
          ::close(*fd);
          delete fd;
      })
{
}

bool FileVolumeDevice::Exists() const
{
    struct stat info {};
    return !path_.empty() && ::stat(path_.c_str(), &info) == 0;
}

DeviceRead FileVolumeDevice::ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const
{
    const auto nothing = [&buffer](DeviceRead read) {
        std::fill(buffer.begin(), buffer.end(), std::byte{0});
        return read;
    };
    if (byteOffset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return nothing(DeviceRead::EndsAfter(0));
    const int fd = held_ ? ::dup(*held_) : ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nothing(DeviceRead::FailsAfter(0));

    // Into a page buffer, whole pages of the file are mapped rather than copied.
    const off_t fileBytes = ::lseek(fd, 0, SEEK_END);
    if (fileBytes > 0 && MapFileInto(fd, byteOffset, static_cast<std::uint64_t>(fileBytes), buffer)) {
        ::close(fd);
        return DeviceRead::Whole(buffer.size());
    }

    const DeviceRead read = ReadDescriptorAt(fd, byteOffset, buffer);
    ::close(fd);
    return read;
}

std::uint64_t FileVolumeDevice::NextDataAt(std::uint64_t byteOffset) const
{
    if (byteOffset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return UINT64_MAX;
    const int fd = held_ ? ::dup(*held_) : ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return byteOffset;
    struct stat info {};
    std::uint64_t next = byteOffset;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t data = ::lseek(fd, static_cast<off_t>(byteOffset), SEEK_DATA);
        if (data >= 0) next = static_cast<std::uint64_t>(data);
        // Only a hole follows, up to the file's end: the next read worth making is at the
        // end, so that a range past it is told as past the end, not skipped as a hole.
        else if (errno == ENXIO) next = std::max(byteOffset, static_cast<std::uint64_t>(info.st_size));
    }
    ::close(fd);
    return next;
}

} // namespace velmora
