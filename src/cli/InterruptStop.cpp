#include "cli/InterruptStop.h"

#include <csignal>

#include <unistd.h>

namespace velmora::cli {

namespace {

volatile std::sig_atomic_t stopAsked = 0;
struct sigaction previous {};

void OnInterrupt(int)
{
    if (stopAsked) {
        // The second Ctrl-C: the default action, which ends the program.
        ::signal(SIGINT, SIG_DFL);
        ::raise(SIGINT);
        return;
    }
    stopAsked = 1;
    constexpr char note[] = "\nStopping: what was found so far will be listed (Ctrl-C again ends at once)\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, note, sizeof note - 1);
}

} // namespace

InterruptStop::InterruptStop()
{
    stopAsked = 0;
    ::sigaction(SIGINT, nullptr, &previous);
    // A program started to ignore Ctrl-C (in the background, under nohup) keeps ignoring it.
    if (previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

InterruptStop::~InterruptStop() { ::sigaction(SIGINT, &previous, nullptr); }

bool InterruptStop::Asked() const { return stopAsked != 0; }

} // namespace velmora::cli
