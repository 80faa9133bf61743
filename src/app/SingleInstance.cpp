#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>

namespace kvr {

namespace {
const QByteArray WakeMessage = QByteArrayLiteral("activate\n");
}

SingleInstance::SingleInstance(QString key, QObject *parent) : QObject(parent), key_(std::move(key))
{
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_.nextPendingConnection()) {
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
    lock_ = std::make_unique<QLockFile>(QDir::temp().filePath(key_ + QStringLiteral(".lock")));
    lock_->setStaleLockTime(0); // a lock left by a crashed instance is taken over (its process is gone)
    if (lock_->tryLock(100)) {
        // A socket left behind by a crashed instance would make listen() fail.
        QLocalServer::removeServer(key_);
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        server_.listen(key_);
        return Outcome::First;
    }
    lock_.reset();
    QLocalSocket socket;
    socket.connectToServer(key_);
    if (socket.waitForConnected(2000)) {
        socket.write(WakeMessage);
        socket.waitForBytesWritten(2000);
        socket.waitForDisconnected(2000);
        return Outcome::ActivatedOther;
    }
    return Outcome::OtherUnreachable;
}

} // namespace kvr
