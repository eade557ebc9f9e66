#include "platform/BlkidProbe.h"

#include <blkid/blkid.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

// blkid_do_safeprobe's answer when it found more than one file system.
constexpr int AmbivalentProbe = -2;
// More signatures than this on one volume is a damaged image, not a history of formats.
constexpr int MaxSignatures = 16;

// The type of every file system signature libblkid finds, one probing function at a time.
std::vector<std::string> EverySignature(blkid_probe probe)
{
    std::vector<std::string> types;
    blkid_reset_probe(probe);
    for (int i = 0; i < MaxSignatures && blkid_do_probe(probe) == 0; ++i) {
        const char* type = nullptr;
        if (blkid_probe_lookup_value(probe, "TYPE", &type, nullptr) == 0) types.emplace_back(type);
    }
    return types;
}

} // namespace

VolumeProbe ProbeWithBlkid(const std::string& devicePath)
{
    // Our own read-only descriptor: blkid never gets the chance to open the device otherwise.
    // O_NONBLOCK keeps an empty drive from waiting for media.
    const int fd = ::open(devicePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {errno == EACCES || errno == EPERM ? ProbeStatus::Denied : ProbeStatus::Failed, {}, {}, {}};

    const VolumeProbe found = ProbeDescriptorWithBlkid(fd);
    ::close(fd);
    return found;
}

VolumeProbe ProbeDescriptorWithBlkid(int fd)
{
    VolumeProbe found{ProbeStatus::Failed, {}, {}, {}};
    if (blkid_probe probe = blkid_new_probe()) {
        if (blkid_probe_set_device(probe, fd, 0, 0) == 0 && blkid_probe_enable_superblocks(probe, 1) == 0 &&
            blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL) == 0 &&
            blkid_probe_enable_partitions(probe, 0) == 0) {
            const int result = blkid_do_safeprobe(probe);
            if (result == 0 || result == 1) found.Status = ProbeStatus::Probed; // 1: nothing recognised
            const char* value = nullptr;
            if (result == 0 && blkid_probe_lookup_value(probe, "TYPE", &value, nullptr) == 0) found.Type = value;
            if (result == 0 && blkid_probe_lookup_value(probe, "LABEL", &value, nullptr) == 0) found.Label = value;
            if (result == AmbivalentProbe) found.AmbivalentTypes = EverySignature(probe);
        }
        blkid_free_probe(probe);
    }
    return found;
}

} // namespace velmora
