#include "ScanRun.h"
#include "SyntheticVolume.h"
#include "scan/ProgressHost.h"

#include <gtest/gtest.h>

#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// A host that counts its pumps and keeps the percentages it was shown.
struct CountingHost : ProgressHost {
    std::chrono::milliseconds interval{0};
    std::size_t pumps = 0;
    std::vector<int> gauge;
    std::function<void()> onPump;

    void PumpEvents() override
    {
        ++pumps;
        if (onPump) onPump();
    }
    void SetGauge(int percent) override { gauge.push_back(percent); }
    std::chrono::milliseconds PumpInterval() const override { return interval; }
};

TEST(Progress, PumpsOnlyOnceTheHostsIntervalHasPassed)
{
    struct Case {
        const char* what;
        std::chrono::milliseconds interval;
        std::chrono::milliseconds waited; // before the steps
        int steps;
        std::size_t pumps;
    };
    const Case cases[] = {
        {"no interval: at every step", 0ms, 0ms, 100, 100},
        {"an interval that has not passed: never", 1h, 0ms, 10000, 0},
        {"an interval that has passed: not before the clock is read, at the 64th step", 1ms, 5ms, 63, 0},
        {"an interval that has passed: at the 64th step", 1ms, 5ms, 64, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingHost host;
        host.interval = c.interval;
        const bool active = true;
        Progress progress(host, active);
        std::this_thread::sleep_for(c.waited);
        for (int i = 0; i < c.steps; ++i) EXPECT_TRUE(progress.Continue());
        EXPECT_EQ(host.pumps, c.pumps);
    }
}

// The stop test runs at every step: a Stop is seen at the very next one, pumped or not,
// and a Stop confirmed inside a pump ends the step that pumped.
TEST(Progress, AStopIsSeenAtTheNextStep)
{
    for (const std::chrono::milliseconds interval : {0ms, std::chrono::milliseconds(1h)}) {
        SCOPED_TRACE(interval.count());
        CountingHost host;
        host.interval = interval;
        bool active = true;
        Progress progress(host, active);
        EXPECT_TRUE(progress.Continue());
        active = false;
        EXPECT_FALSE(progress.Continue());
    }
    CountingHost host;
    bool active = true;
    host.onPump = [&] { active = host.pumps < 3; };
    Progress progress(host, active);
    EXPECT_TRUE(progress.Continue());
    EXPECT_TRUE(progress.Continue());
    EXPECT_FALSE(progress.Continue());
}

TEST(Progress, TheGaugeIsShownEachNewPercentageOnce)
{
    struct Case {
        const char* what;
        int shown; // as the operation starts
        std::vector<int> set;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"nothing shown yet: the first 0 too", -1, {0, 0, 1, 1, 1, 2, 0, 0}, {0, 1, 2, 0}},
        {"0 shown already", 0, {0, 0, 1, 1, 1, 2, 0, 0}, {1, 2, 0}},
        {"a step back and forth", 50, {50, 49, 50, 50}, {49, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingHost host;
        const bool active = true;
        Progress progress(host, active, c.shown);
        for (const int percent : c.set) progress.SetGauge(percent);
        EXPECT_EQ(host.gauge, c.expected);
    }
}

// Every pump of a scan goes through its one Progress, the memory flush's too: under an
// interval that never passes, a whole scan pumps not once, and still lists its files.
TEST(Progress, AScanPumpsOnlyThroughItsProgress)
{
    test::SyntheticVolume volume(400);
    for (std::int64_t record = 30; record < 400; ++record) {
        const std::string number = std::to_string(record);
        volume.File(record, 5, u"file" + std::u16string(number.begin(), number.end()) + u".txt", 10);
    }
    struct SlowPumps : test::ScanTestHost {
        std::chrono::milliseconds interval{0};
        std::chrono::milliseconds PumpInterval() const override { return interval; }
        void FlushMemory(std::int32_t blocks, const std::function<void()>& pump) override
        {
            ScanTestHost::FlushMemory(blocks, pump);
            for (int i = 0; i < 10; ++i) pump();
        }
    };
    for (const std::chrono::milliseconds interval : {0ms, std::chrono::milliseconds(1h)}) {
        SCOPED_TRACE(interval.count());
        ScanState state;
        SlowPumps host;
        host.interval = interval;
        const ScanResult result = CheckAndScanVolume(state, host, host, Volume{"C:", volume.Device(), {}});
        ASSERT_EQ(result.Check, VolumeCheck::Passed);
        EXPECT_EQ(result.Counts.DeletedCount, 370);
        if (interval == 1h) EXPECT_EQ(host.pumps, 0u);
        else EXPECT_GT(host.pumps, 370u) << "at least a pump per record and each of the flush's";
    }
}

} // namespace
} // namespace velmora
