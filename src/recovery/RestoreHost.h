#pragma once

namespace velmora {

// What a restore asks of the program that hosts it: the window, the command-line tool
// or a test. A host without a window need not answer at all.
class RestoreHost {
public:
    virtual ~RestoreHost() = default;

    // Lets pending events run; a confirmed Stop lowers ScanActive from in here.
    virtual void PumpEvents() {}
    virtual void SetGauge(int /*percent*/) {}
};

} // namespace velmora
