#pragma once

namespace velmora::cli {

// While it lives, the first Ctrl-C (SIGINT) only raises a flag for a long read to notice
// and stop, keeping what it found; a second one ends the program at once, as Ctrl-C does.
class InterruptStop {
public:
    InterruptStop();
    ~InterruptStop();
    InterruptStop(const InterruptStop&) = delete;
    InterruptStop& operator=(const InterruptStop&) = delete;

    bool Asked() const;
};

} // namespace velmora::cli
