#pragma once

#include <chrono>

namespace velmora {

// What a long operation (a scan, a restore) asks of the program that hosts it while it
// runs: the window, the command-line tool or a test. A host without a window need not
// answer at all. The operation reaches it through one Progress.
class ProgressHost {
public:
    virtual ~ProgressHost() = default;

    // Lets pending events run; a confirmed Stop lowers ScanActive from in here.
    virtual void PumpEvents() {}
    // A new percentage; the same one is never shown twice in a row.
    virtual void SetGauge(int /*percent*/) {}
    // The time between two pumps inside a long operation. Zero pumps at every step, which
    // is what a host that stops at a given step needs.
    virtual std::chrono::milliseconds PumpInterval() const { return std::chrono::milliseconds{0}; }
};

// The steps of one long operation through its host, for the scan and the restore alike.
// The stop test runs at every step, so a confirmed Stop is seen at the very next one; the
// real pump runs only once PumpInterval has passed since the last, and the clock is read
// only every 64th step, so a tight loop over a million records spends no time on it.
class Progress {
public:
    // `active` is the operation's ScanActive; `shown` the percentage the gauge shows as
    // the operation starts, or -1 for none.
    Progress(ProgressHost& host, const bool& active, int shown = -1)
        : host_(host), active_(active), interval_(host.PumpInterval()), lastPump_(Clock::now()), shown_(shown)
    {
    }

    // Events run when they are due.
    void Pump()
    {
        if (interval_.count() > 0) {
            if ((++steps_ & 63) != 0) return;
            const Clock::time_point now = Clock::now();
            if (now - lastPump_ < interval_) return;
            lastPump_ = now;
        }
        host_.PumpEvents();
    }

    // One step: events run when they are due, then whether the operation goes on.
    bool Continue()
    {
        Pump();
        return active_;
    }

    void SetGauge(int percent)
    {
        if (percent == shown_) return;
        shown_ = percent;
        host_.SetGauge(percent);
    }

private:
    using Clock = std::chrono::steady_clock;

    ProgressHost& host_;
    const bool& active_;
    const std::chrono::milliseconds interval_;
    Clock::time_point lastPump_;
    unsigned steps_ = 0;
    int shown_;
};

} // namespace velmora
