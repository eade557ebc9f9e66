#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// Drive list entries are designated C:, D:, ... Z:, in the order they are listed.
inline constexpr std::size_t MaxDesignators = 'Z' - 'C' + 1;

// The designator of the entry at `index` (0 is "C:"); below MaxDesignators.
std::string DriveDesignator(std::size_t index);

// "C:\ (NTFS)  /dev/sdb1  Windows  237 GB"; the label and its blanks are left out when empty.
std::string DriveEntryText(const std::string& designator, const std::string& devicePath,
                           const std::string& label, std::uint64_t sizeBytes);

// A size in decimal units as a file manager shows it: "999 bytes", "1.5 kB", "237 GB".
std::string HumanSize(std::uint64_t bytes);

} // namespace velmora
