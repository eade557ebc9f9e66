#pragma once

#include <optional>
#include <string>

namespace velmora {

// Checks every header field and cluster-map entry of a QCOW2 image that libqcow takes on trust
// when it reads: the tables' offsets (aligned to the cluster size, reserved bits clear), every
// data cluster (aligned, inside the file, not a zero cluster the library cannot honour) and every
// compressed cluster's offset and length (inside the file). libqcow copies past its own cluster
// buffer or returns bytes from the wrong place when one of them is off, so the exact values are
// checked, never rounded ones. Returns the reason for the first fault, nothing when the map is sound.
std::optional<std::string> FindQcowClusterMapFault(const std::string& path);

} // namespace velmora
