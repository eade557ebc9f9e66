#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace velmora {

// A file descriptor that is closed when it goes, or the error number of the call that
// failed to give one.
class UniqueFd {
public:
    UniqueFd() = default;
    static UniqueFd Adopt(int fd) { return UniqueFd(fd, 0); }
    static UniqueFd Failure(int error) { return UniqueFd(-1, error); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    explicit operator bool() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    int Error() const { return error_; }
    // Closes now; false (with Error set) when close reports a failure, as it may for
    // data it could not write back.
    bool Close();

private:
    UniqueFd(int fd, int error) : fd_(fd), error_(error) {}
    int fd_ = -1;
    int error_ = 0;
};

// Everything restored goes below one folder, and nothing is ever written through a
// symbolic link: each folder is opened with O_NOFOLLOW and each file is created
// relative to its folder's descriptor with O_NOFOLLOW. Under sudo or pkexec, each file
// and folder a restore creates is given to the user who started it (InvokingUser).

// The user who started the program through sudo (SUDO_UID and SUDO_GID) or pkexec
// (PKEXEC_UID, the group of that user's account); nothing when neither says, or says
// something that is not a number. A group that cannot be told is -1: left as it is.
struct FileOwner {
    unsigned User = 0;
    unsigned Group = static_cast<unsigned>(-1);
    bool operator==(const FileOwner&) const = default;
};
std::optional<FileOwner> InvokingUser();

// Opens the folder that a restore writes into. A symbolic link is refused.
UniqueFd OpenOutputFolder(const std::string& path);

// Opens the folder `name` in `parent`, making it (0755) when it is missing. Anything
// there that is not a folder, a symbolic link included, is refused.
UniqueFd OpenSubFolder(int parent, const std::string& name);

// Makes the new folder `name` in `parent` (0755) and opens it; anything already there,
// a folder included, is refused with EEXIST.
UniqueFd CreateSubFolder(int parent, const std::string& name);

// Creates the new regular file `name` in `folder` (0644). Anything already there, a
// symbolic link included, is left alone and refused with EEXIST.
UniqueFd CreateOutputFile(int folder, const std::string& name);

// Removes the file `name` of `folder` (an output that was not finished).
void RemoveOutputFile(int folder, const std::string& name);

// Writes all of `bytes`, going on after short writes. Returns 0, or the error number of
// the write that failed, taken before anything else can change errno.
int WriteAll(int fd, std::span<const std::byte> bytes);

// Whether a failed create means the folder can take no file at all (full, read-only,
// failing), so trying further names or files is pointless.
bool FolderCannotTakeFiles(int error);

} // namespace velmora
