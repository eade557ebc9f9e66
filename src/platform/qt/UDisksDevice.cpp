/*
 * Gets a volume opened for reading, with udisks2 as the fallback when this process lacks the
 * permission. OpenDeviceToRead tries a plain open first and turns to OpenDeviceThroughUDisks only
 * after EACCES or EPERM. That function makes two bus calls in order, since ResolveDevice yields
 * the object path on which OpenDevice is then called. A failure on the way comes back as a text
 * with descriptor -1, and the caller still gets a device for the path.
 */
#include "platform/qt/UDisksDevice.h"

#include "platform/FileVolumeDevice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

const QString Service = QStringLiteral("org.freedesktop.UDisks2");

std::string Message(const QDBusError& error)
{
    return error.message().isEmpty() ? error.name().toStdString() : error.message().toStdString();
}

} // namespace

UDisksOpenResult OpenDeviceThroughUDisks(const std::string& devicePath, int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return {-1, "no system bus: " + Message(bus.lastError())};

    // The block object whose device (or one of its symbolic links) is `devicePath`.
    QDBusMessage resolve = QDBusMessage::createMethodCall(
        Service, QStringLiteral("/org/freedesktop/UDisks2/Manager"),
        QStringLiteral("org.freedesktop.UDisks2.Manager"), QStringLiteral("ResolveDevice"));
    resolve << QVariantMap{{QStringLiteral("path"), QString::fromStdString(devicePath)}} << QVariantMap{};
    // timeoutMs does not bound this lookup, which runs with Qt's default timeout; it applies to
    // OpenDevice, where a password may be awaited.
    const QDBusReply<QList<QDBusObjectPath>> objects = bus.call(resolve);
    if (!objects.isValid()) return {-1, Message(objects.error())};
    if (objects.value().isEmpty()) return {-1, "udisks2 does not know " + devicePath};

    QDBusMessage open = QDBusMessage::createMethodCall(
        Service, objects.value().front().path(), QStringLiteral("org.freedesktop.UDisks2.Block"),
        QStringLiteral("OpenDevice"));
    open << QStringLiteral("r") << QVariantMap{};
    // Without this flag on the message, polkit refuses at once where it would need a password,
    // instead of letting the agent ask.
    open.setInteractiveAuthorizationAllowed(true);
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(open, QDBus::Block, timeoutMs);
    if (!reply.isValid()) return {-1, Message(reply.error())};
    if (!reply.value().isValid()) return {-1, "udisks2 sent no descriptor for " + devicePath};

    // The reply's descriptor closes with it: keep a duplicate.
    const int fd = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return {-1, "could not keep the descriptor udisks2 sent"};
    // O_RDONLY is 0 on Linux and cannot be tested as a bit, so the access mode is masked out and
    // compared whole: O_RDWR gives 2 and is turned away.
    if ((fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY) {
        // Velmora reads; a descriptor that could write is never kept.
        ::close(fd);
        return {-1, "udisks2 sent a descriptor that is not read-only"};
    }
    return {fd, {}};
}

std::shared_ptr<const VolumeDevice> OpenDeviceToRead(const std::string& path, std::string& refusal)
{
    refusal.clear();
    struct stat info {};
    // A path that stat cannot reach counts as no block device, so it skips udisks2 and leaves
    // `refusal` empty.
    const bool blockDevice = ::stat(path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
    if (!blockDevice) return std::make_shared<FileVolumeDevice>(path);
    // An open says what this user may do, as the reads will do it.
    if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0 || (errno != EACCES && errno != EPERM)) {
        // This descriptor only answered the permission question. Other errors, such as ENOENT,
        // also end here, because udisks2 is asked only about missing permission.
        if (fd >= 0) ::close(fd);
        return std::make_shared<FileVolumeDevice>(path);
    }
    const UDisksOpenResult opened = OpenDeviceThroughUDisks(path);
    if (opened.Descriptor < 0) {
        refusal = opened.Error;
        return std::make_shared<FileVolumeDevice>(path);
    }
    return std::make_shared<FileVolumeDevice>(path, opened.Descriptor);
}

} // namespace velmora
