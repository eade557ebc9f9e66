#include "recovery/OutputFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    if (fd_ >= 0) ::close(fd_);
}

bool UniqueFd::Close()
{
    if (fd_ < 0) return true;
    // Linux releases the descriptor even when close fails, so it is never retried.
    const int result = ::close(std::exchange(fd_, -1));
    if (result != 0 && errno != EINTR) {
        error_ = errno;
        return false;
    }
    return true;
}

UniqueFd OpenOutputFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd < 0 ? UniqueFd::Failure(errno) : UniqueFd::Adopt(fd);
}

UniqueFd OpenSubFolder(int parent, const std::string& name)
{
    if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) return UniqueFd::Failure(errno);
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd < 0 ? UniqueFd::Failure(errno) : UniqueFd::Adopt(fd);
}

UniqueFd CreateOutputFile(int folder, const std::string& name)
{
    // O_EXCL: an existing file is never replaced, nor a link followed.
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    return fd < 0 ? UniqueFd::Failure(errno) : UniqueFd::Adopt(fd);
}

void RemoveOutputFile(int folder, const std::string& name) { ::unlinkat(folder, name.c_str(), 0); }

int WriteAll(int fd, std::span<const std::byte> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            return error;
        }
        if (written == 0) return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

bool FolderCannotTakeFiles(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EIO;
}

} // namespace velmora
