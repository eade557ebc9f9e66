#include "app/MainWindow.h"
#include "platform/qt/SingleInstance.h"
#include "ui/AuricStyle.h"

#include <QApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

} // namespace

// Velmora [VOLUME...]: the volumes named are listed after the machine's own NTFS volumes.
int main(int argc, char** argv)
{
    if (!HasDisplay()) {
        std::fprintf(stderr, "Velmora needs a desktop session (no DISPLAY or WAYLAND_DISPLAY is set).\n"
                             "Use velmora-cli on a terminal: velmora-cli scan VOLUME\n");
        return 1;
    }
    QApplication application(argc, argv);

    // A second start hands over to the running instance, which comes to the front.
    velmora::SingleInstance instance;
    if (instance.HandOverToRunningInstance()) {
        QThread::msleep(500);
        return 0;
    }

    velmora::ApplyAuricStyle(application);
    QApplication::setApplicationName("Velmora");
    QApplication::setApplicationDisplayName("Velmora");
    QApplication::setWindowIcon(QIcon(":/velmora/velmora.svg"));

    std::vector<std::string> volumes;
    for (int i = 1; i < argc; ++i) volumes.emplace_back(argv[i]);
    velmora::MainWindow mainWindow(volumes);
    instance.Listen();
    QObject::connect(&instance, &velmora::SingleInstance::restoreRequested, &mainWindow,
                     &velmora::MainWindow::RestoreAndRaise);
    mainWindow.show();
    application.exec();
    return 0;
}
