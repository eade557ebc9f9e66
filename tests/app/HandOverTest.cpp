#include "app/MainWindow.h"
#include "platform/qt/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora {
namespace {

// A second start of the real program, while this process is the running instance:
// the second ends with 0 after about half a second and this window comes back.
TEST(HandOver, ASecondStartRaisesTheRunningWindowAndEnds)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ::setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);

    MainWindow window({});
    window.show();
    SingleInstance instance;
    ASSERT_TRUE(instance.Listen());
    bool raised = false;
    QObject::connect(&instance, &SingleInstance::restoreRequested, &window, [&] {
        raised = true;
        window.RestoreAndRaise();
    });
    window.showMinimized();

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    second.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    second.start(QString(VELMORA_BUILD_DIR) + "/bin/velmora", {});
    ASSERT_TRUE(second.waitForStarted(5000));
    while (second.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        second.waitForFinished(10);
    }
    EXPECT_EQ(second.state(), QProcess::NotRunning);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_LT(clock.elapsed(), 3000) << "the second start waits about half a second, not more";
    EXPECT_TRUE(raised);
    EXPECT_FALSE(window.isMinimized());
    ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace velmora
