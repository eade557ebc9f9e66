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

} // namespace
} // namespace velmora
