/*
 * Copies the bytes into an anonymous memory file and has the descriptor probe read that, since
 * libblkid reads from a descriptor, not from a buffer.
 */
#include "platform/BytesProbe.h"

#include "platform/BlkidProbe.h"

#include <sys/mman.h>
#include <unistd.h>

namespace velmora {

VolumeProbe ProbeBytesWithBlkid(std::span<const std::byte> head)
{
    VolumeProbe found{ProbeStatus::Failed, {}, {}, {}};
    const int fd = ::memfd_create("velmora-probe", MFD_CLOEXEC);
    if (fd < 0) return found;
    std::size_t written = 0;
    while (written < head.size()) {
        const ssize_t got = ::write(fd, head.data() + written, head.size() - written);
        if (got <= 0) break;
        written += static_cast<std::size_t>(got);
    }
    // After a short copy the status stays Failed, so a cut-off head isn't judged.
    if (written == head.size()) found = ProbeDescriptorWithBlkid(fd);
    ::close(fd);
    return found;
}

} // namespace velmora
