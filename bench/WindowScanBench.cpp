// Times Find in the real main window (offscreen) on one volume, to compare with
// velmora-cli scan on the same image (bench/compare-window.sh, bench/compare-scan.sh):
//
//   velmora_window_scan [--open-only] IMAGE [RUNS]
//
// Each run opens a window, picks the image and clicks Find, which returns when the scan
// is done. Prints the clicks' median, min and max, then the resident memory before the
// first click and the process's peak. --open-only opens the window and picks the image
// without clicking: what a timed run of the whole program spends besides the Find.

#include "app/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in KiB; 0 where there is none.
long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool openOnly = argc > 1 && std::strcmp(argv[1], "--open-only") == 0;
    const int first = openOnly ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--open-only] IMAGE [RUNS]\n", argv[0]);
        return 64;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const char* image = argv[first];
    const int runs = argc > first + 1 ? std::max(1, std::atoi(argv[first + 1])) : 5;
    std::vector<double> seconds;
    long residentBefore = 0;
    for (int run = 0; run < runs; ++run) {
        velmora::MainWindow window({image});
        window.show();
        auto* drives = window.findChild<QComboBox*>("driveBox");
        drives->setCurrentIndex(drives->count() - 1);
        QApplication::processEvents();
        if (run == 0) residentBefore = StatusKiB("VmRSS:");
        if (openOnly) return 0;
        QElapsedTimer clock;
        clock.start();
        window.findChild<QPushButton*>("findButton")->click();
        seconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("window scan: median %.3f s, min %.3f s, max %.3f s over %d runs\n", seconds[seconds.size() / 2],
                seconds.front(), seconds.back(), runs);
    std::printf("window memory: %.1f MiB resident before Find, peak %.1f MiB\n", residentBefore / 1024.0,
                StatusKiB("VmHWM:") / 1024.0);
    return 0;
}
