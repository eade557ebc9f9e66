#include "platform/qt/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <memory>
#include <optional>
#include <unistd.h>

namespace velmora {

namespace {

constexpr qsizetype FrameSize = sizeof(qint32);
// Room for a few hundred long paths; a peer sending more is dropped.
constexpr qsizetype MaxSourcesFrameSize = 1 << 20;

// A peer that has not closed by then is dropped, so a silent one holds nothing for long.
constexpr int PeerTimeoutMs = 2000;

// How long Listen waits to learn whether an existing socket still has a live instance
// behind it. A refused connection answers at once; this only bounds a stuck one.
constexpr int LiveCheckTimeoutMs = 200;

QByteArray MessageFrame(qint32 message)
{
    QByteArray frame(FrameSize, '\0');
    qToLittleEndian<qint32>(message, frame.data());
    return frame;
}

QByteArray RestoreFrame() { return MessageFrame(SingleInstance::RestoreMessage); }

QByteArray SourcesFrame(const QStringList& sourcePaths)
{
    QByteArray frame = MessageFrame(SingleInstance::OpenSourcesMessage);
    for (const QString& path : sourcePaths) frame += path.toUtf8() + '\0';
    return frame;
}

// The paths of a sources frame; nothing when the frame is not one, names none, or a path
// holds a NUL byte of its own or no valid UTF-8.
std::optional<QStringList> SourcesOf(const QByteArray& frame)
{
    if (frame.size() <= FrameSize || !frame.startsWith(MessageFrame(SingleInstance::OpenSourcesMessage)) ||
        !frame.endsWith('\0'))
        return std::nullopt;
    QStringList paths;
    for (const QByteArray& bytes : frame.sliced(FrameSize, frame.size() - FrameSize - 1).split('\0')) {
        const QString path = QString::fromUtf8(bytes);
        if (bytes.isEmpty() || path.toUtf8() != bytes) return std::nullopt;
        paths << path;
    }
    return paths;
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name))
{
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::AcceptPeers);
}

QString SingleInstance::DefaultName()
{
    const QString name = QStringLiteral("VelmoraRestore-%1").arg(::getuid());
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Another user can create a file in the shared temporary folder before us and so block
    // the name there; the runtime folder is ours alone.
    if (!runtimeDir.isEmpty() && QFileInfo(runtimeDir).isDir()) return QDir(runtimeDir).filePath(name);
    return name;
}

bool SingleInstance::HandOverToRunningInstance(const QStringList& sourcePaths, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name_, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs)) return false;
    const QByteArray frame = sourcePaths.isEmpty() ? RestoreFrame() : SourcesFrame(sourcePaths);
    const bool sent = socket.write(frame) == frame.size() && socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return sent;
}

bool SingleInstance::Listen()
{
    // Asked first: listening with socket options replaces whatever file has the name, even
    // a live instance's socket.
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(LiveCheckTimeoutMs)) return false;

    // Only the same user may connect, so whoever hands over is trusted as the user's own
    // second start; the frame check below only guards against mistakes, not strangers.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(name_)) return true;
    if (server_.serverError() != QAbstractSocket::AddressInUseError) return false;
    QLocalServer::removeServer(name_); // left by a crashed instance
    return server_.listen(name_);
}

void SingleInstance::AcceptPeers()
{
    // Everything here runs on the event loop: no peer can hold the window up, whatever it
    // sends or withholds.
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        const auto drop = [this, peer] {
            disconnect(peer, nullptr, this, nullptr);
            peer->abort();
            peer->deleteLater();
        };
        auto received = std::make_shared<QByteArray>();
        connect(peer, &QLocalSocket::readyRead, this, [peer, received, drop] {
            received->append(peer->readAll());
            if (received->size() > MaxSourcesFrameSize ||
                (received->size() > FrameSize && !received->startsWith(MessageFrame(OpenSourcesMessage))))
                drop();
        });
        // The frame counts once the peer has closed, so nothing may follow it.
        connect(peer, &QLocalSocket::disconnected, this, [this, peer, received] {
            if (peer->bytesAvailable() > 0) received->append(peer->readAll());
            if (*received == RestoreFrame()) emit restoreRequested();
            if (const auto paths = SourcesOf(*received)) {
                emit restoreRequested();
                emit sourcesHandedOver(*paths);
            }
            peer->deleteLater();
        });
        QTimer::singleShot(PeerTimeoutMs, peer, drop);
    }
}

} // namespace velmora
