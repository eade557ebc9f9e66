#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace velmora::test {

// Scan tests compare creation times as text: they run with local time set to UTC.
class UtcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override
    {
        ::unsetenv("TZ");
        ::tzset();
    }
};

} // namespace velmora::test
