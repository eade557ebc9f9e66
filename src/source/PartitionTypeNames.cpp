/*
 * Turns partition type codes and GUIDs into display names by searching two constant tables from
 * the top. Both lookups return an owned string and have a fallback, so an unknown type still
 * yields text that identifies it.
 */
#include "source/PartitionTypeNames.h"

#include <cstdio>
#include <string_view>

namespace velmora {

namespace {

struct TypeName {
    std::uint8_t MBRType;
    std::string_view Name;
};
// The first match wins, so a code should appear once. Order carries no other meaning.
constexpr TypeName MBRTypeNames[] = {
    {0x01, "FAT12"},          {0x04, "FAT16 <32M"},      {0x05, "Extended"},        {0x06, "FAT16"},
    {0x07, "NTFS/exFAT"},     {0x0B, "FAT32"},           {0x0C, "FAT32 (LBA)"},     {0x0E, "FAT16 (LBA)"},
    {0x0F, "Extended (LBA)"}, {0x17, "Hidden NTFS"},     {0x27, "Windows recovery"}, {0x42, "Windows dynamic"},
    {0x82, "Linux swap"},     {0x83, "Linux"},           {0x85, "Linux extended"},  {0x8E, "Linux LVM"},
    {0xA5, "FreeBSD"},        {0xAF, "HFS+"},            {0xEE, "GPT protective"},  {0xEF, "EFI System"},
    {0xFD, "Linux RAID"},
};

struct GUIDName {
    std::string_view GUID;
    std::string_view Name;
};
// Keys must be upper case, since the lookup compares them character by character.
constexpr GUIDName GPTTypeNames[] = {
    {"EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", "Microsoft basic data"},
    {"E3C9E316-0B5C-4DB8-817D-F92DF00215AE", "Microsoft reserved"},
    {"DE94BBA4-06D1-4D40-A16A-BFD50179D6AC", "Windows recovery"},
    {"5808C8AA-7E8F-42E0-85D2-E1E90434CFB3", "Microsoft LDM metadata"},
    {"AF9B60A0-1431-4F62-BC68-3311714A69AD", "Microsoft LDM data"},
    {"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "EFI System"},
    {"21686148-6449-6E6F-744E-656564454649", "BIOS boot"},
    {"0FC63DAF-8483-4772-8E79-3D69D8477DE4", "Linux filesystem"},
    {"0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", "Linux swap"},
    {"E6D6D379-F507-44C2-A23C-238F2A3DF928", "Linux LVM"},
    {"A19D880F-05FC-4D3B-A006-743F0F84911E", "Linux RAID"},
    {"48465300-0000-11AA-AA11-00306543ECAC", "Apple HFS/HFS+"},
    {"7C3457EF-0000-11AA-AA11-00306543ECAC", "Apple APFS"},
};

} // namespace

std::string MBRTypeName(std::uint8_t type)
{
    for (const auto& entry : MBRTypeNames)
        if (entry.MBRType == type) return std::string(entry.Name);
    // The longest result, such as "type 0x0A", takes 9 characters and a terminator, which fits in
    // 16.
    char text[16];
    std::snprintf(text, sizeof text, "type 0x%02X", type);
    return text;
}

std::string GPTTypeName(const std::string& guid)
{
    for (const auto& entry : GPTTypeNames)
        if (entry.GUID == guid) return std::string(entry.Name);
    // A GUID in lower case also ends up here and comes back unchanged, even if its upper-case form
    // is listed.
    return guid;
}

} // namespace velmora
