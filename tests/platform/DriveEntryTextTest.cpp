/*
 * Pins down the exact text shown for a drive, built from its designator, device path, label and
 * size. The tests are tables of input and expected text without shared state. A change of spacing
 * or rounding therefore shows up here first.
 */
#include "platform/DriveEntryText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace velmora {
namespace {

TEST(DriveEntryText, DesignatorsRunFromCToZ)
{
    const std::pair<std::size_t, const char*> cases[] = {{0, "C:"}, {1, "D:"}, {23, "Z:"}};
    for (const auto& [index, designator] : cases) EXPECT_EQ(DriveDesignator(index), designator) << index;
    EXPECT_EQ(DriveDesignator(MaxDesignators - 1), "Z:");
}

TEST(DriveEntryText, NamesTheDesignatorFirstAndLeavesOutAnEmptyLabel)
{
    struct Case {
        const char* label;
        const char* text;
    };
    const Case cases[] = {
        {"Windows", "E:\\ (NTFS)  /dev/sdb1  Windows  237 GB"},
        {"", "E:\\ (NTFS)  /dev/sdb1  237 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveEntryText("E:", "/dev/sdb1", c.label, 237'000'000'000), c.text) << c.label;
}

TEST(DriveEntryText, HumanSizeUsesDecimalUnits)
{
    // Below ten units one decimal is kept, from ten on none, and halves round up: 1549 is 1.549 kB
    // and gives 1.5, 1550 gives 1.6. The largest 64-bit value, about 18.4 EB, must get through the
    // rounding without overflowing.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1'000, "1.0 kB"},
        {1'549, "1.5 kB"},
        {1'550, "1.6 kB"},
        {9'949, "9.9 kB"},
        {9'950, "10 kB"},         // no "10.0"
        {999'499, "999 kB"},
        {999'500, "1.0 MB"},      // rounding up reaches the next unit
        {33'554'432, "34 MB"},
        {237'000'000'000, "237 GB"},
        {237'499'999'999, "237 GB"},
        {4'700'000'000, "4.7 GB"},
        {2'000'000'000'000, "2.0 TB"},
        {UINT64_MAX, "18 EB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(HumanSize(bytes), text) << bytes;
}

} // namespace
} // namespace velmora
