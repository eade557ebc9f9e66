#include "app/FirstScreenReport.h"
#include "app/MainWindow.h"
#include "app/WindowCommandLine.h"
#include "platform/qt/SingleInstance.h"
#include "ui/AuricStyle.h"
#include "Version.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

// --help and --version answer on a terminal too, so they come before Qt needs a display.
bool AnsweredWithoutWindow(const velmora::WindowCommandLine& commandLine)
{
    using Action = velmora::WindowCommandLine::Action;
    if (commandLine.What == Action::ShowHelp) std::fwrite(velmora::WindowUsage.data(), 1, velmora::WindowUsage.size(), stdout);
    if (commandLine.What == Action::ShowVersion) std::printf("velmora %.*s\n", int(velmora::Version.size()), velmora::Version.data());
    return commandLine.What == Action::ShowHelp || commandLine.What == Action::ShowVersion;
}

} // namespace

int main(int argc, char** argv)
{
    if (AnsweredWithoutWindow(velmora::ParseWindowCommandLine({argv + 1, argv + argc}))) return 0;
    if (!HasDisplay()) {
        std::fprintf(stderr, "Velmora needs a desktop session (no DISPLAY or WAYLAND_DISPLAY is set).\n"
                             "Use velmora-cli on a terminal: velmora-cli scan VOLUME\n");
        return 1;
    }
    QApplication application(argc, argv);
    // Qt has taken its own options out of argv by now.
    const velmora::WindowCommandLine commandLine = velmora::ParseWindowCommandLine({argv + 1, argv + argc});
    if (commandLine.What == velmora::WindowCommandLine::Action::Refuse) {
        std::fprintf(stderr, "velmora: unknown option %s\nTry 'velmora --help'.\n", commandLine.UnknownOption.c_str());
        return 64;
    }

    // A second start hands over to the running instance, which comes to the front.
    velmora::SingleInstance instance;
    QStringList sources;
    for (const std::string& path : commandLine.Volumes) sources << QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    if (instance.HandOverToRunningInstance(sources)) {
        QThread::msleep(500);
        return 0;
    }

    velmora::ApplyAuricStyle(application);
    // No display name: Qt would append it to every window title, and each box's title is
    // meant to read as it is given.
    QApplication::setApplicationName("Velmora");
    QApplication::setApplicationVersion(QString::fromUtf8(velmora::Version.data(), velmora::Version.size()));
    // Ties the window to its desktop entry, which gives it its name and icon on Wayland.
    QApplication::setDesktopFileName("io.github.corvantis.Velmora");
    QApplication::setWindowIcon(QIcon(":/velmora/velmora.svg"));

    velmora::MainWindow mainWindow(commandLine.Volumes);
    instance.Listen();
    QObject::connect(&instance, &velmora::SingleInstance::restoreRequested, &mainWindow,
                     &velmora::MainWindow::RestoreAndRaise);
    QObject::connect(&instance, &velmora::SingleInstance::sourcesHandedOver, &mainWindow,
                     &velmora::MainWindow::AddSources);
    mainWindow.show();
    if (commandLine.QuitWhenShown)
        QTimer::singleShot(0, &mainWindow, [&] {
            mainWindow.grab(); // paints it once
            std::printf("%s\n", qPrintable(velmora::FirstScreenReport(mainWindow)));
            application.quit();
        });
    application.exec();
    return 0;
}
