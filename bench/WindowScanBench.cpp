// Times Find in the real main window (offscreen) on one volume, to compare with
// velmora-cli scan on the same image: velmora_bench_window_scan IMAGE [RUNS]

#include "app/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s IMAGE [RUNS]\n", argv[0]);
        return 64;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        velmora::MainWindow window({argv[1]});
        window.show();
        auto* drives = window.findChild<QComboBox*>("driveBox");
        drives->setCurrentIndex(drives->count() - 1);
        QElapsedTimer clock;
        clock.start();
        window.findChild<QPushButton*>("findButton")->click();
        seconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("window scan: median %.3f s, min %.3f s, max %.3f s over %d runs\n", seconds[seconds.size() / 2],
                seconds.front(), seconds.back(), runs);
    return 0;
}
