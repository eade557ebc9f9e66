#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

enum class RefusedBecause : std::uint8_t {
    Missing,         // the folder does not exist
    OnScannedDevice, // it lies on the device being recovered
    BelowMountPoint, // it lies below the volume's mount point
};

struct DestinationRefusal {
    RefusedBecause Why = RefusedBecause::Missing;
    std::string Folder{};     // as named when Missing, else with its links resolved
    std::string MountPoint{}; // for BelowMountPoint, with its links resolved

    bool operator==(const DestinationRefusal&) const = default;
};

// Why `folder` cannot take restored files from the volume at `volumePath`, or nothing
// when it can: a folder on the scanned volume itself (the same device, or below the
// volume's mount point) could overwrite the very clusters that hold what is being
// recovered. `mountPoint` is where the volume is mounted, when it is.
std::optional<DestinationRefusal> DestinationProblem(const std::string& folder, const std::string& volumePath,
                                                     const std::optional<std::string>& mountPoint);

} // namespace velmora
