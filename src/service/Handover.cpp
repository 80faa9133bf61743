/*
 * Passes a data folder between two processes by a request and an answer over a local socket. The
 * asking side, askToRelease(), blocks until the answer comes, takes over and only then
 * disconnects. The listening side counts askers in m_waiting and emits releaseRequested(); its
 * owner frees the folder and then calls released() to answer them. The open connection keeps
 * windowWaiting() true while the asker takes over.
 */
#include "service/Handover.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace kvr {

namespace {
// The line end tells the two messages apart: "released\n" does not contain "release\n".
const QByteArray ReleaseMessage = QByteArrayLiteral("release\n");
const QByteArray ReleasedMessage = QByteArrayLiteral("released\n");
// The longest path a Unix socket address holds, with room to spare.
constexpr qsizetype MaxSocketPath = 100;
} // namespace

Handover::Handover(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder))
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // The "asked" property lets a socket count once, however often it writes;
                // released() uses it to find whom to answer.
                if (socket->property("asked").toBool() || !socket->readAll().contains(ReleaseMessage))
                    return;
                socket->setProperty("asked", true);
                ++m_waiting;
                connect(socket, &QLocalSocket::disconnected, this, [this] { --m_waiting; });
                Q_EMIT releaseRequested();
            });
        }
    });
}

Handover::~Handover()
{
    m_server.close();
}

// Both sides must derive the same name, hence the absolute path. A path over 100 characters is
// replaced by "kvr-collector-" and 12 hex digits of its hash, 26 characters in all.
QString Handover::socketName(const QString &folder)
{
    const QString absolute = QDir(folder).absolutePath();
    const QString inFolder = QDir(absolute).filePath(QStringLiteral("KVR-COLLECTOR.SOCK"));
    if (inFolder.size() <= MaxSocketPath)
        return inFolder;
    const QByteArray hash =
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("kvr-collector-") + QString::fromLatin1(hash);
}

bool Handover::askToRelease(const QString &folder, const std::function<bool()> &takeOver, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketName(folder));
    if (!socket.waitForConnected(qMin(timeoutMs, 1000)))
        return false;
    socket.write(ReleaseMessage);
    if (!socket.waitForBytesWritten(1000))
        return false;
    QByteArray answer;
    while (!answer.contains(ReleasedMessage)) {
        // The answer may arrive in pieces, so it is gathered; each wait gets the full timeoutMs.
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.readAll();
    }
    const bool taken = takeOver();
    socket.disconnectFromServer();
    return taken;
}

bool Handover::listen(bool shared)
{
    const QString name = socketName(m_folder);
    // A socket left behind by a collector that died would make listen() fail;
    // the caller holds the collector's own lock, so it is not another's.
    QLocalServer::removeServer(name);
    // The access options take effect only when set before listen().
    m_server.setSocketOptions(shared ? QLocalServer::UserAccessOption | QLocalServer::GroupAccessOption
                                     : QLocalServer::UserAccessOption);
    return m_server.listen(name);
}

void Handover::released()
{
    // QLocalServer makes the sockets of its connections its own children, so no separate list is
    // needed.
    const QList<QLocalSocket *> sockets = m_server.findChildren<QLocalSocket *>();
    for (QLocalSocket *socket : sockets) {
        if (socket->property("asked").toBool() && socket->state() == QLocalSocket::ConnectedState)
            socket->write(ReleasedMessage);
    }
}

} // namespace kvr
