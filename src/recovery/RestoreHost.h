#pragma once

namespace velmora {

// What a restore asks of the program that hosts it: the window, the command-line tool
// or a test.
class RestoreHost {
public:
    virtual ~RestoreHost() = default;

    // Lets pending events run; a confirmed Stop lowers ScanActive from in here.
    virtual void PumpEvents() = 0;
    virtual void SetGauge(int percent) = 0;
};

} // namespace velmora
