/*
 * Checks the hand-over from a second program start to the one already running, over real local
 * sockets within one process. A listening instance is watched by signal spies while other
 * instances, or raw sockets sending chosen bytes, connect to the same path. The tests run the
 * event loop themselves before they count signals. Where input must be ignored, a proper hand-over
 * follows on the same listener, so the count also shows that the listener still works.
 */
#include "platform/qt/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora {
namespace {

// A socket path of its own for each test, so runs in parallel never meet.
QString UniqueName()
{
    // The process id tells concurrent runs apart, the counter the calls within one run: process
    // 4242 gets names ending in 4242-0, then 4242-1.
    static int counter = 0;
    return QDir::temp().filePath(QStringLiteral("velmora-instance-%1-%2").arg(::getpid()).arg(counter++));
}

// The bytes are little-endian whatever the machine's own order: 1035 is 0x040B and becomes 0B 04
// 00 00.
QByteArray Frame(qint32 value)
{
    QByteArray frame(4, '\0');
    qToLittleEndian<qint32>(value, frame.data());
    return frame;
}

void RunEventLoop(int milliseconds)
{
    // With nothing pending, processEvents returns at once, so the deadline alone sets how long
    // this lasts. The full time passes even if something arrives early.
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Sends `chunks` the way a foreign or broken peer might, letting the receiver read each
// before the next, then closes.
void Send(const QString& name, const QList<QByteArray>& chunks)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    // A failed ASSERT returns from this helper only: the test is marked failed, but the caller
    // carries on.
    ASSERT_TRUE(socket.waitForConnected(1000));
    for (const QByteArray& chunk : chunks) {
        socket.write(chunk);
        socket.waitForBytesWritten(1000);
        // Without this pause two chunks could reach the receiver in one read, and a frame followed
        // later by more would be the same case as a frame with more after it.
        RunEventLoop(20);
    }
    socket.disconnectFromServer();
}

// Runs the event loop until `spy` has `count` signals or a generous deadline passes.
bool WaitForSignals(QSignalSpy& spy, int count)
{
    QDeadlineTimer deadline(5000);
    while (spy.count() < count && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return spy.count() >= count;
}

// A socket file with nobody behind it, as a crashed instance leaves one.
void MakeStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    // Strictly smaller leaves room for the closing NUL, which the zeroed address already holds.
    ASSERT_LT(static_cast<std::size_t>(bytes.size()), sizeof(address.sun_path));
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    // bind creates the file and fails if the path exists. Closing the descriptor leaves the file
    // behind, and connecting to it is then refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
}

TEST(SingleInstanceTest, ASecondStartHandsOverToTheRunningOne)
{
    const QString name = UniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.Listen());
    QSignalSpy restores(&running, &SingleInstance::restoreRequested);

    SingleInstance second(name);
    EXPECT_TRUE(second.HandOverToRunningInstance());
    EXPECT_TRUE(WaitForSignals(restores, 1));
    // This instance is a temporary, gone before the signal is awaited, so the message must arrive
    // without its sender. The spy still holds the first signal, hence 2.
    EXPECT_TRUE(SingleInstance(name).HandOverToRunningInstance());
    EXPECT_TRUE(WaitForSignals(restores, 2));
}

TEST(SingleInstanceTest, IgnoresEverythingButTheRestoreFrame)
{
    const QByteArray restore = Frame(SingleInstance::RestoreMessage);
    struct Case {
        const char* name;
        QList<QByteArray> chunks;
    };
    const Case cases[] = {
        {"another number", {Frame(1035)}},
        {"the number big-endian", {QByteArray("\x00\x00\x04\x0a", 4)}},
        {"text", {QByteArray("1034")}},
        {"too short", {restore.left(2)}},
        {"the frame with more after it", {restore + "garbage"}},
        {"the frame, then more later", {restore, "garbage"}},
        {"the frame twice, apart", {restore, restore}},
        {"nothing", {}},
        {"a lot", {QByteArray(1 << 20, '\x0a')}},
    };
    const QString name = UniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.Listen());
    QSignalSpy restores(&running, &SingleInstance::restoreRequested);

    for (const Case& c : cases) {
        Send(name, c.chunks);
        // A real hand-over after the bad one: the count shows whether the bad one counted too.
        ASSERT_TRUE(SingleInstance(name).HandOverToRunningInstance()) << c.name;
        ASSERT_TRUE(WaitForSignals(restores, 1)) << c.name;
        // WaitForSignals returns at the first signal; this extra time lets a second one show,
        // which would make the count 2.
        RunEventLoop(100);
        EXPECT_EQ(restores.count(), 1) << c.name;
        restores.clear();
    }
}

// A second start with sources hands their paths over; a sources frame that is not well
// formed opens nothing and raises nothing.
TEST(SingleInstanceTest, HandsOverTheSourcesASecondStartNames)
{
    const QString name = UniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.Listen());
    QSignalSpy restores(&running, &SingleInstance::restoreRequested);
    QSignalSpy sources(&running, &SingleInstance::sourcesHandedOver);

    const QStringList paths = {"/images/disk.E01", QString::fromUtf8("/home/zoë/my disk.img")};
    ASSERT_TRUE(SingleInstance(name).HandOverToRunningInstance(paths));
    ASSERT_TRUE(WaitForSignals(sources, 1));
    // takeFirst also empties the spy, which the zero counts in the loop below rely on.
    EXPECT_EQ(sources.takeFirst().at(0).toStringList(), paths);
    EXPECT_EQ(restores.count(), 1) << "the window comes to the front too";
    restores.clear();

    const QByteArray open = Frame(SingleInstance::OpenSourcesMessage);
    // The explicit lengths take in the NULs: "/a.img" is 6 bytes, so 8 covers its own NUL and that
    // of an empty path. The 2 MiB path does end in its NUL, so its size is what sets it apart.
    const struct {
        const char* name;
        QByteArray frame;
    } malformed[] = {
        {"no path", open},
        {"no final NUL", open + "/a.img"},
        {"an empty path", open + QByteArray("/a.img\0\0", 8)},
        {"not UTF-8", open + QByteArray("/\xff.img\0", 7)},
        {"too long", open + QByteArray(2 << 20, 'a') + QByteArray(1, '\0')},
    };
    for (const auto& c : malformed) {
        Send(name, {c.frame});
        // A plain hand-over after the bad one: the counts show whether the bad one counted.
        ASSERT_TRUE(SingleInstance(name).HandOverToRunningInstance()) << c.name;
        ASSERT_TRUE(WaitForSignals(restores, 1)) << c.name;
        RunEventLoop(100);
        EXPECT_EQ(restores.count(), 1) << c.name;
        EXPECT_EQ(sources.count(), 0) << c.name;
        restores.clear();
    }
}

TEST(SingleInstanceTest, ASilentPeerDoesNotHoldUpHandOvers)
{
    const QString name = UniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.Listen());
    QSignalSpy restores(&running, &SingleInstance::restoreRequested);

    QLocalSocket silent;
    silent.connectToServer(name);
    ASSERT_TRUE(silent.waitForConnected(1000));
    // Gives the listener a chance to accept the silent connection before the hand-over comes.
    QCoreApplication::processEvents();

    EXPECT_TRUE(SingleInstance(name).HandOverToRunningInstance());
    EXPECT_TRUE(WaitForSignals(restores, 1));
    EXPECT_EQ(silent.state(), QLocalSocket::ConnectedState);
}

TEST(SingleInstanceTest, NoRunningInstanceMeansNoHandOver)
{
    const QString name = UniqueName();
    EXPECT_FALSE(SingleInstance(name).HandOverToRunningInstance());
    MakeStaleSocket(name);
    EXPECT_FALSE(SingleInstance(name).HandOverToRunningInstance());
    QFile::remove(name);
}

TEST(SingleInstanceTest, ListenTakesOverAStaleSocketButNotALiveOne)
{
    const QString name = UniqueName();
    MakeStaleSocket(name);

    SingleInstance first(name);
    ASSERT_TRUE(first.Listen());
    QSignalSpy restores(&first, &SingleInstance::restoreRequested);

    SingleInstance rival(name);
    EXPECT_FALSE(rival.Listen());
    // Reaching the first instance shows that the rival's failed attempt left the live socket in
    // place.
    EXPECT_TRUE(SingleInstance(name).HandOverToRunningInstance());
    EXPECT_TRUE(WaitForSignals(restores, 1));
}

TEST(SingleInstanceTest, OnlyItsUserMayConnect)
{
    const QString name = UniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.Listen());
    EXPECT_EQ(QFile::permissions(name) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

} // namespace
} // namespace velmora

int main(int argc, char** argv)
{
    // The sockets and processEvents need the application object, so it is made before the tests
    // run and outlives them.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
