/*
 * Creates and writes a restore's output through folder descriptors. The top folder is opened by
 * path; whatever goes below it is made relative to an open descriptor, and what is newly made goes
 * to the invoking user. A failed open or create comes back as a UniqueFd that holds the error
 * number instead of a descriptor.
 */
#include "recovery/OutputFolder.h"

#include "text/Decimal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velmora {

namespace {

std::optional<unsigned> IdFromEnvironment(const char* name)
{
    const char* text = std::getenv(name);
    return text ? ParseDecimal<unsigned>(text) : std::nullopt;
}

std::optional<unsigned> AccountGroup(unsigned user)
{
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> text(16384);
    // getpwuid_r returns 0 with a null result when there is no such account, so both are tested.
    if (::getpwuid_r(user, &entry, text.data(), text.size(), &found) != 0 || !found) return std::nullopt;
    return found->pw_gid;
}

// A file a restore made belongs to the user who asked for it, not to root. Where that
// cannot be done the file stays as it is: it is restored all the same.
void GiveToInvokingUser(int fd)
{
    if (const auto owner = InvokingUser()) (void)::fchown(fd, owner->User, owner->Group);
}

} // namespace

std::optional<FileOwner> InvokingUser()
{
    // sudo's variables are asked first, so they win when pkexec's are set too.
    if (const auto user = IdFromEnvironment("SUDO_UID")) {
        FileOwner owner{*user};
        if (const auto group = IdFromEnvironment("SUDO_GID")) owner.Group = *group;
        return owner;
    }
    if (const auto user = IdFromEnvironment("PKEXEC_UID")) {
        FileOwner owner{*user};
        if (const auto group = AccountGroup(*user)) owner.Group = *group;
        return owner;
    }
    return std::nullopt;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    // Without this test a self-assignment would close the descriptor and then keep its stale
    // number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    // An error from close is lost here; a caller that must know whether the data was written back
    // calls Close() first.
    if (fd_ >= 0) ::close(fd_);
}

bool UniqueFd::Close()
{
    if (fd_ < 0) return true;
    // Linux releases the descriptor even when close fails, so it is never retried.
    const int result = ::close(std::exchange(fd_, -1));
    // EINTR counts as closed, because the descriptor is already gone by then.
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

namespace {

UniqueFd OpenFolderIn(int parent, const std::string& name, bool made)
{
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return UniqueFd::Failure(errno);
    // A folder that was there already keeps its owner.
    if (made) GiveToInvokingUser(fd);
    return UniqueFd::Adopt(fd);
}

} // namespace

UniqueFd OpenSubFolder(int parent, const std::string& name)
{
    // Whether mkdirat made the folder decides about its owner later. EEXIST is no failure yet: the
    // open that follows tells a real folder from a file or a link.
    const bool made = ::mkdirat(parent, name.c_str(), 0755) == 0;
    if (!made && errno != EEXIST) return UniqueFd::Failure(errno);
    return OpenFolderIn(parent, name, made);
}

UniqueFd CreateSubFolder(int parent, const std::string& name)
{
    if (::mkdirat(parent, name.c_str(), 0755) != 0) return UniqueFd::Failure(errno);
    return OpenFolderIn(parent, name, true);
}

UniqueFd CreateOutputFile(int folder, const std::string& name)
{
    // O_EXCL: an existing file is never replaced, nor a link followed.
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return UniqueFd::Failure(errno);
    GiveToInvokingUser(fd);
    return UniqueFd::Adopt(fd);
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
        // A write that takes nothing without an error would keep this loop going forever, so it is
        // reported as EIO.
        if (written == 0) return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

bool FolderCannotTakeFiles(int error)
{
    // Errors about the name itself, such as EEXIST or ENAMETOOLONG, give false, so a caller can
    // still try another name.
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EIO;
}

} // namespace velmora
