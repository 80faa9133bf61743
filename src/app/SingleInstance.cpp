#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>

namespace kvr {

namespace {
const QByteArray WakeMessage = QByteArrayLiteral("activate\n");
}

SingleInstance::SingleInstance(QString key, QObject *parent) : QObject(parent), m_key(std::move(key))
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(WakeMessage))
                    Q_EMIT activationRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::start()
{
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(m_key + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0); // a lock left by a crashed instance is taken over (its process is gone)
    if (m_lock->tryLock(100)) {
        // A socket left behind by a crashed instance would make listen() fail.
        QLocalServer::removeServer(m_key);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        m_server.listen(m_key);
        return Outcome::First;
    }
    m_lock.reset();
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (socket.waitForConnected(2000)) {
        socket.write(WakeMessage);
        socket.waitForBytesWritten(2000);
        socket.waitForDisconnected(2000);
        return Outcome::ActivatedOther;
    }
    return Outcome::OtherUnreachable;
}

} // namespace kvr
