#include "platform/BytesProbe.h"

#include <blkid/blkid.h>
#include <sys/mman.h>
#include <unistd.h>

namespace velmora {

VolumeProbe ProbeBytesWithBlkid(std::span<const std::byte> head)
{
    VolumeProbe found{ProbeStatus::Failed, {}, {}};
    const int fd = ::memfd_create("velmora-probe", MFD_CLOEXEC);
    if (fd < 0) return found;
    std::size_t written = 0;
    while (written < head.size()) {
        const ssize_t got = ::write(fd, head.data() + written, head.size() - written);
        if (got <= 0) break;
        written += static_cast<std::size_t>(got);
    }
    if (written == head.size()) {
        if (blkid_probe probe = blkid_new_probe()) {
            if (blkid_probe_set_device(probe, fd, 0, 0) == 0 && blkid_probe_enable_superblocks(probe, 1) == 0 &&
                blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL) == 0 &&
                blkid_probe_enable_partitions(probe, 0) == 0) {
                const int result = blkid_do_safeprobe(probe);
                if (result == 0 || result == 1) found.Status = ProbeStatus::Probed;
                const char* value = nullptr;
                if (result == 0 && blkid_probe_lookup_value(probe, "TYPE", &value, nullptr) == 0) found.Type = value;
                if (result == 0 && blkid_probe_lookup_value(probe, "LABEL", &value, nullptr) == 0) found.Label = value;
            }
            blkid_free_probe(probe);
        }
    }
    ::close(fd);
    return found;
}

} // namespace velmora
