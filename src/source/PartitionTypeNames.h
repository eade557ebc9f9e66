#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The name of an MBR partition type, as fdisk lists it ("NTFS/exFAT", "Linux"), or
// "type 0xNN" for one this list does not know.
std::string MBRTypeName(std::uint8_t type);

// The name of a GPT partition type GUID (upper case, as sfdisk prints it), or the GUID itself
// for one this list does not know.
std::string GPTTypeName(const std::string& guid);

} // namespace velmora
