#include "platform/qt/UDisksDevice.h"

#include "FixtureManifest.h"
#include "RunCommand.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {
namespace {

// A private system bus with a real udisksd (and udevd, which udisks2 needs to see block
// devices) and the demo volume attached read-only as a loop device. Everything is started
// by the test and stopped after it; where the machine does not allow it (not root, no loop
// devices, the daemons missing) the tests are skipped with the reason.
class UDisksOnLoopDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (geteuid() != 0) return Skip("needs root to attach a loop device and run udisksd");
        const QStringList daemonDirs = {"/usr/libexec/udisks2", "/lib/systemd", "/usr/lib/systemd"};
        udisksd = QStandardPaths::findExecutable("udisksd", daemonDirs);
        udevd = QStandardPaths::findExecutable("systemd-udevd", daemonDirs);
        dbusDaemon = QStandardPaths::findExecutable("dbus-daemon");
        udevadm = QStandardPaths::findExecutable("udevadm").toStdString();
        losetup = QStandardPaths::findExecutable("losetup").toStdString();
        for (const auto& [tool, name] : {std::pair{udisksd.toStdString(), "udisksd"}, {udevd.toStdString(), "systemd-udevd"},
                                         {dbusDaemon.toStdString(), "dbus-daemon"}, {udevadm, "udevadm"}, {losetup, "losetup"}})
            if (tool.empty()) return Skip(std::string(name) + " is not installed");
        if (access("/dev/loop-control", R_OK | W_OK) != 0) return Skip("no /dev/loop-control");

        busDir_ = new QTemporaryDir();
        const QString socket = busDir_->filePath("system_bus_socket");
        const QString config = busDir_->filePath("bus.conf");
        std::ofstream(config.toStdString())
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>unix:path=" << socket.toStdString()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
               "<allow own=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
               "</policy></busconfig>\n";
        // Set before the first use of the system bus in this process, which Qt then keeps.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket).toUtf8());

        bus_ = Start(dbusDaemon, {"--nofork", "--config-file=" + config});
        if (!WaitFor([&] { return QFile::exists(socket); })) return Skip("the test's system bus did not start");
        if (access("/run/udev/control", F_OK) != 0) udevd_ = Start(udevd, {});
        udisksd_ = Start(udisksd, {"--no-sigint"});
        if (!WaitFor([] {
                return QDBusConnection::systemBus().interface()->isServiceRegistered("org.freedesktop.UDisks2").value();
            }))
            return Skip("udisksd did not come up on the test's system bus");

        image_ = test::FixtureDir() + "/demo.img";
        const auto attached = test::RunCommand(losetup, {"-r", "-f", "--show", image_});
        if (attached.exitCode != 0) return Skip("no loop device: " + attached.err);
        loopDevice_ = attached.out.substr(0, attached.out.find('\n'));
        test::RunCommand(udevadm, {"trigger", "--subsystem-match=block", "--action=change"});
        test::RunCommand(udevadm, {"settle", "-t", "10"});
    }

    static void TearDownTestSuite()
    {
        if (!loopDevice_.empty()) test::RunCommand(losetup, {"-d", loopDevice_});
        for (QProcess* daemon : {udisksd_, udevd_, bus_}) {
            if (daemon == nullptr) continue;
            daemon->terminate();
            if (!daemon->waitForFinished(5000)) daemon->kill();
            delete daemon;
        }
        delete busDir_;
    }

    void SetUp() override
    {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
    }

    static QProcess* Start(const QString& program, const QStringList& args)
    {
        auto* process = new QProcess();
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, args);
        process->waitForStarted(5000);
        return process;
    }

    template <typename Ready>
    static bool WaitFor(Ready ready)
    {
        for (int i = 0; i < 100; ++i) {
            if (ready()) return true;
            QThread::msleep(100);
        }
        return false;
    }

    static void Skip(std::string reason) { skipReason_ = std::move(reason); }

    // The loop device's descriptor from udisksd, which learns of the device from udev a
    // moment after it appears: asked again until it answers.
    static UDisksOpenResult OpenOnceUDisksKnowsIt()
    {
        UDisksOpenResult opened;
        WaitFor([&] {
            opened = OpenDeviceThroughUDisks(loopDevice_, 5000);
            return opened.Descriptor >= 0;
        });
        return opened;
    }

    static inline std::string skipReason_;
    static inline QString udisksd, udevd, dbusDaemon;
    static inline std::string udevadm, losetup;
    static inline QTemporaryDir* busDir_ = nullptr;
    static inline QProcess* bus_ = nullptr;
    static inline QProcess* udevd_ = nullptr;
    static inline QProcess* udisksd_ = nullptr;
    static inline std::string image_;
    static inline std::string loopDevice_;
};

TEST_F(UDisksOnLoopDevice, HandsOutAReadOnlyDescriptorOfTheDevice)
{
    UDisksOpenResult opened = OpenOnceUDisksKnowsIt();
    ASSERT_GE(opened.Descriptor, 0) << opened.Error;
    const auto close = std::unique_ptr<int, void (*)(int*)>(&opened.Descriptor, [](int* fd) { ::close(*fd); });

    std::array<char, 512> throughUDisks{};
    std::array<char, 512> fromImage{};
    ASSERT_EQ(pread(opened.Descriptor, throughUDisks.data(), throughUDisks.size(), 0), 512);
    std::ifstream(image_, std::ios::binary).read(fromImage.data(), fromImage.size());
    EXPECT_EQ(throughUDisks, fromImage);
    EXPECT_EQ(std::string(throughUDisks.data() + 3, 8), "NTFS    ");

    EXPECT_EQ(pwrite(opened.Descriptor, fromImage.data(), fromImage.size(), 0), -1);
    EXPECT_EQ(errno, EBADF);
}

// A disk this user may not read is read through udisks2's descriptor; one it may read is
// opened directly. The test stands in for an ordinary user by changing its effective user
// id around the call; the bus connection, made as root, stays authorised.
TEST_F(UDisksOnLoopDevice, ADiskTheUserMayNotReadIsReadThroughUDisks)
{
    const UDisksOpenResult ready = OpenOnceUDisksKnowsIt();
    ASSERT_GE(ready.Descriptor, 0) << ready.Error;
    ::close(ready.Descriptor);

    constexpr uid_t Nobody = 65534;
    ASSERT_EQ(::seteuid(Nobody), 0);
    std::string refusal;
    const int direct = ::open(loopDevice_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool mayNotRead = direct < 0;
    if (direct >= 0) ::close(direct);
    const auto device = OpenDeviceToRead(loopDevice_, refusal);
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_TRUE(mayNotRead) << loopDevice_ << " is readable by everyone here";
    EXPECT_EQ(refusal, "");

    std::array<std::byte, 512> throughUDisks{};
    std::array<char, 512> fromImage{};
    ASSERT_EQ(::seteuid(Nobody), 0);
    const bool read = static_cast<bool>(device->ReadAt(0, throughUDisks));
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_TRUE(read);
    std::ifstream(image_, std::ios::binary).read(fromImage.data(), fromImage.size());
    EXPECT_EQ(std::memcmp(throughUDisks.data(), fromImage.data(), fromImage.size()), 0);
}

TEST_F(UDisksOnLoopDevice, ADeviceUDisksDoesNotKnowSaysSo)
{
    const UDisksOpenResult opened = OpenDeviceThroughUDisks("/dev/velmora-no-such-device", 5000);
    EXPECT_EQ(opened.Descriptor, -1);
    EXPECT_NE(opened.Error.find("/dev/velmora-no-such-device"), std::string::npos) << opened.Error;
}

} // namespace
} // namespace velmora
