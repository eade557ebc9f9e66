#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmora {

// How probing a device ended. Denied (no read permission) is told apart because the
// udev database can still say what the device carries.
enum class ProbeStatus { Probed, Denied, Failed };

// What a probe found. Type is libblkid's TYPE ("ntfs", "ext4", ...), empty when no file
// system was recognised.
struct VolumeProbe {
    ProbeStatus Status = ProbeStatus::Probed;
    std::string Type;
    std::string Label;
    // When libblkid found several file systems and would not choose (Status Failed,
    // Type empty): each of them ("ntfs", "ext2").
    std::vector<std::string> AmbivalentTypes;
};

using ProbeFunction = std::function<VolumeProbe(const std::string& devicePath)>;

} // namespace velmora
