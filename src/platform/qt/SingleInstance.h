#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace velmora {

// Keeps Velmora to one window per user: a second start hands over to the running
// instance, which brings its window back, and then ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The number a hand-over carries, sent as a 4-byte little-endian integer.
    static constexpr qint32 RestoreMessage = 1034;
    // A hand-over that also names sources to open: the number, then each path in UTF-8
    // ending in a NUL byte.
    static constexpr qint32 OpenSourcesMessage = 1036;

    explicit SingleInstance(QString name = DefaultName(), QObject* parent = nullptr);

    // "VelmoraRestore-<user id>", inside $XDG_RUNTIME_DIR when there is one (a folder only
    // its user may enter), else in the temporary folder.
    static QString DefaultName();

    // True when another instance answered: the hand-over message was sent, with the
    // sources to open when there are any (absolute paths: the two starts may not share
    // their working folder).
    bool HandOverToRunningInstance(const QStringList& sourcePaths = {}, int timeoutMs = 500);

    // Become the running instance: listen for hand-overs. A socket left by a crashed
    // instance is removed; a live instance's socket is not taken (false then).
    bool Listen();

signals:
    void restoreRequested(); // a hand-over arrived; anything else is ignored
    void sourcesHandedOver(const QStringList& sourcePaths); // after restoreRequested, when it named sources

private:
    void AcceptPeers();

    QString name_;
    QLocalServer server_;
};

} // namespace velmora
