#pragma once

#include <optional>
#include <string>

namespace velmora {

// Checks that every table and data cluster a QCOW2 image's cluster map points at lies inside
// the image file. An image cut short (an interrupted copy or download) otherwise makes libqcow
// read past the end of its own cluster buffer. Returns the reason when the map points outside
// the file, nothing when the image is whole or its header is not one this check understands
// (libqcow judges those itself).
std::optional<std::string> FindQcowClusterPastEnd(const std::string& path);

} // namespace velmora
