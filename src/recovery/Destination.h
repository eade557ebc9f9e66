#pragma once

#include <optional>
#include <string>

namespace velmora {

// Why `folder` cannot take restored files from the volume at `volumePath`, or nothing
// when it can: a folder on the scanned volume itself (the same device, or below the
// volume's mount point) could overwrite the very clusters that hold what is being
// recovered. `mountPoint` is where the volume is mounted, when it is.
std::optional<std::string> DestinationProblem(const std::string& folder, const std::string& volumePath,
                                              const std::optional<std::string>& mountPoint);

} // namespace velmora
