/*
 * Builds the text of a drive entry from its designator, path, label and size. HumanSize works in
 * integers throughout and keeps one decimal only below ten units.
 */
#include "platform/DriveEntryText.h"

#include <iterator>

namespace velmora {

std::string DriveDesignator(std::size_t index) { return std::string(1, static_cast<char>('C' + index)) + ":"; }

std::string DriveEntryText(const std::string& designator, const std::string& devicePath, const std::string& label,
                           std::uint64_t sizeBytes)
{
    std::string text = designator + "\\ (NTFS)  " + devicePath;
    if (!label.empty()) text += "  " + label;
    return text + "  " + HumanSize(sizeBytes);
}

std::string HumanSize(std::uint64_t bytes)
{
    static constexpr const char* Units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");

    std::size_t index = 0;
    std::uint64_t unit = 1000;
    // The bound on index stops at EB, whose unit of 10^18 still fits in 64 bits.
    while (index + 1 < std::size(Units) && bytes / unit >= 1000) {
        unit *= 1000;
        ++index;
    }
    // Integer rounding, half up: no floating point to turn 9.95 into 9.9.
    const auto rounded = [bytes](std::uint64_t divisor) {
        return bytes / divisor + ((bytes % divisor) * 2 >= divisor ? 1 : 0);
    };
    std::uint64_t whole = rounded(unit);
    if (whole >= 1000 && index + 1 < std::size(Units)) { // 999.6 MB reads 1.0 GB
        unit *= 1000;
        ++index;
        whole = rounded(unit);
    }
    // Rounded from the bytes again, not from whole: 1540 bytes give 15 tenths, "1.5 kB", while
    // 9960 give 100 tenths and fall through to "10 kB".
    const std::uint64_t tenths = rounded(unit / 10);
    if (tenths < 100) return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + Units[index];
    return std::to_string(whole) + " " + Units[index];
}

} // namespace velmora
