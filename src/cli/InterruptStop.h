#pragma once

namespace velmora::cli {

// While it lives, the first Ctrl-C (SIGINT) only raises a flag for a long read to notice
// and stop, keeping what it found; a second one ends the program at once, as Ctrl-C does.
// A program that was started with Ctrl-C ignored is left as it was.
class InterruptStop {
public:
    InterruptStop();
    ~InterruptStop();
    InterruptStop(const InterruptStop&) = delete;
    InterruptStop& operator=(const InterruptStop&) = delete;

    bool Asked() const;
};

} // namespace velmora::cli
