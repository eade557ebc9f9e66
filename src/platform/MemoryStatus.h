#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// Physical memory available to new allocations without swapping (MemAvailable).
std::uint64_t AvailablePhysicalMemory();

// The MemAvailable figure of a /proc/meminfo text, in bytes.
std::optional<std::uint64_t> ParseMemAvailable(const std::string& meminfo);

} // namespace velmora
