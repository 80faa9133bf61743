#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace kvr {

namespace {
const QByteArray WakeMessage = QByteArrayLiteral("activate\n");
}

SingleInstance::SingleInstance(QString key, QString folder, QObject *parent)
    : QObject(parent), m_key(std::move(key)), m_folder(QDir(folder).absolutePath())
{
    // One socket per data folder: programs on other folders never take
    // each other's name.
    const QByteArray folderHash =
        QCryptographicHash::hash(m_folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    m_serverName = m_key + u'-' + QString::fromLatin1(folderHash);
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

bool SingleInstance::takeLock()
{
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(m_key + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0); // a lock left by a crashed instance is taken over (its process is gone)
    // A folder where no lock can be made (read-only) cannot be written by
    // this program either: there is nothing to guard, so it runs.
    if (m_lock->tryLock(100) || m_lock->error() != QLockFile::LockFailedError)
        return true;
    m_lock.reset();
    return false;
}

void SingleInstance::listen()
{
    // A socket left behind by a crashed instance would make listen() fail.
    QLocalServer::removeServer(m_serverName);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    (void)m_server.listen(m_serverName); // without it the program still runs; it just cannot be woken
}

SingleInstance::Outcome SingleInstance::start()
{
    if (takeLock()) {
        listen();
        return Outcome::First;
    }
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (socket.waitForConnected(2000)) {
        socket.write(WakeMessage);
        socket.waitForBytesWritten(2000);
        socket.waitForDisconnected(2000);
        return Outcome::ActivatedOther;
    }
    if (m_releaseRequest && m_releaseRequest([this] { return takeLock(); })) {
        listen();
        return Outcome::First;
    }
    return Outcome::OtherUnreachable;
}

} // namespace kvr
