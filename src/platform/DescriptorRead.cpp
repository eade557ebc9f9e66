/*
 * Repeats pread until the buffer is full, the file ends or a call fails; pread takes its own
 * offset, so the descriptor's file position stays where it was.
 */
#include "platform/DescriptorRead.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace velmora {

DeviceRead ReadDescriptorAt(int fd, std::uint64_t byteOffset, std::span<std::byte> buffer)
{
    std::size_t done = 0;
    bool failed = false;
    while (done < buffer.size()) {
        const ssize_t got = ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(byteOffset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        if (got == 0) break; // past the end
        done += static_cast<std::size_t>(got);
    }
    // Clears the tail after a partial read, so old buffer content can't pass for volume data.
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(done), buffer.end(), std::byte{0});
    if (failed) return DeviceRead::FailsAfter(done);
    return done == buffer.size() ? DeviceRead::Whole(done) : DeviceRead::EndsAfter(done);
}

} // namespace velmora
