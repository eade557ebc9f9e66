#include "platform/qt/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <memory>
#include <unistd.h>

namespace velmora {

namespace {

constexpr qsizetype FrameSize = sizeof(qint32);

// A peer that has not closed by then is dropped, so a silent one holds nothing for long.
constexpr int PeerTimeoutMs = 2000;

// How long Listen waits to learn whether an existing socket still has a live instance
// behind it. A refused connection answers at once; this only bounds a stuck one.
constexpr int LiveCheckTimeoutMs = 200;

QByteArray RestoreFrame()
{
    QByteArray frame(FrameSize, '\0');
    qToLittleEndian<qint32>(SingleInstance::RestoreMessage, frame.data());
    return frame;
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

bool SingleInstance::HandOverToRunningInstance(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name_, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs)) return false;
    const QByteArray frame = RestoreFrame();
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
            if (received->size() > FrameSize) drop();
        });
        // The frame counts once the peer has closed, so nothing may follow it.
        connect(peer, &QLocalSocket::disconnected, this, [this, peer, received] {
            if (peer->bytesAvailable() > 0) received->append(peer->readAll());
            if (*received == RestoreFrame()) emit restoreRequested();
            peer->deleteLater();
        });
        QTimer::singleShot(PeerTimeoutMs, peer, drop);
    }
}

} // namespace velmora
