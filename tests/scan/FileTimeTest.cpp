#include "scan/FileTime.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(IsoDateTimeText, PadsEveryFieldAndKeepsAWideYear)
{
    struct Case {
        LocalDateTime local;
        const char* text;
    };
    const Case cases[] = {
        {{2024, 3, 9, 7, 5, 1, 0}, "2024-03-09 07:05:01"},
        {{1601, 1, 1, 0, 0, 0, 0}, "1601-01-01 00:00:00"},
        {{987, 12, 31, 23, 59, 59, 999}, "0987-12-31 23:59:59"},
        // A damaged time stamp far in the future still shows its month, day and time.
        {{30828, 9, 14, 2, 48, 5, 0}, "30828-09-14 02:48:05"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsoDateTimeText(c.local), c.text) << c.text;
}

// The window's date filter compares the records' times with moments of the clock.
TEST(FileTimeOfUnixMilliseconds, CountsTicksFrom1601)
{
    struct Case {
        std::int64_t milliseconds;
        std::uint64_t fileTime;
    };
    const Case cases[] = {
        {0, 116'444'736'000'000'000},
        {1'704'067'200'123, 133'485'408'001'230'000}, // 2024-01-01 00:00:00.123 UTC
        {-11'644'473'600'000, 0},                    // 1601-01-01, the first FILETIME
        {-11'644'473'600'001, 0},                    // before it: none is earlier
    };
    for (const Case& c : cases) EXPECT_EQ(FileTimeOfUnixMilliseconds(c.milliseconds), c.fileTime) << c.milliseconds;
    EXPECT_LE(FileTimeOfUnixMilliseconds(INT64_MAX), static_cast<std::uint64_t>(INT64_MAX)) << "no overflow";
    // A moment and its FILETIME agree with the converter the scan uses.
    const auto local = LocalTimeConverter().Convert(FileTimeOfUnixMilliseconds(1'704'067'200'123));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->Millisecond, 123);
}

} // namespace
} // namespace velmora
