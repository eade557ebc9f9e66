/*
 * Runs the built program as a child process while this process listens as the running instance,
 * and checks what reaches the window here. Both sides share one temporary runtime directory, so a
 * test meets its own child there and not a copy the user has open. Listening and connecting come
 * before the child starts; then one loop alternates between this thread's events and short waits
 * on the child, until the expected end or ten seconds.
 */
#include "app/MainWindow.h"
#include "platform/qt/SingleInstance.h"

#include "FixtureManifest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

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
    // Minimized first, so that the last check can only pass if the handler brought the window
    // back.
    window.showMinimized();

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    second.setProcessEnvironment(environment);
    // Started before the launch, so the limit of 3000 ms below includes the time to load the
    // program.
    QElapsedTimer clock;
    clock.start();
    second.start(QString(VELMORA_BUILD_DIR) + "/bin/velmora", {});
    ASSERT_TRUE(second.waitForStarted(5000));
    // Waiting on the child alone would block this thread, and the window could not answer it
    // meanwhile.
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

// A second start that names an image hands it over: the running window lists its
// volume, by its full path even when the second start named it relative to its folder.
TEST(HandOver, ASecondStartWithAnImageAddsItToTheRunningWindow)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const std::string fixture = test::Fixture("basic").ImagePath();
    const QFileInfo image(QString::fromStdString(fixture));

    MainWindow window({});
    window.show();
    // The path lies in the child's runtime directory, so this process can leave its own
    // environment alone; for user id 1000 the name is VelmoraRestore-1000.
    SingleInstance instance(QDir(runtime.path()).filePath("VelmoraRestore-" + QString::number(::getuid())));
    ASSERT_TRUE(instance.Listen());
    QObject::connect(&instance, &SingleInstance::sourcesHandedOver, &window, &MainWindow::AddSources);
    auto* box = window.findChild<QComboBox*>("driveBox");
    const int before = box->count();

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    second.setProcessEnvironment(environment);
    // The bare file name only has a meaning in this folder, which differs from the one this
    // process works in unless the test is run from there.
    second.setWorkingDirectory(image.absolutePath());
    second.start(QString(VELMORA_BUILD_DIR) + "/bin/velmora", {image.fileName()});
    ASSERT_TRUE(second.waitForStarted(5000));
    QElapsedTimer clock;
    clock.start();
    // The child may end before its message is handled here, so the loop also waits for the new
    // entry.
    while ((second.state() != QProcess::NotRunning || box->count() == before) && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        second.waitForFinished(10);
    }
    EXPECT_EQ(second.exitCode(), 0);
    // Stops the test on a mismatch, since the lines below read the entry at index `before`: with 2
    // entries at first, the new one is at index 2.
    ASSERT_EQ(box->count(), before + 1);
    EXPECT_TRUE(box->itemText(before).contains(image.absoluteFilePath())) << box->itemText(before).toStdString();
    EXPECT_EQ(box->currentIndex(), before) << "the image handed over is chosen";
}

} // namespace
} // namespace velmora
