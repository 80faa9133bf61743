#pragma once
#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

namespace kvr {

// One program at a time on a data folder. A lock file in the folder that
// holds KVR.DAT, KVR.INI and the logs decides who is first, whoever runs it,
// so only one program ever writes them. The first instance listens on a
// local socket that only its own user can reach; a second start by the same
// user asks it to come to the front, then ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome { First, ActivatedOther, OtherUnreachable };

    // `folder` is the data folder the lock guards.
    SingleInstance(QString key, QString folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or wakes the instance that holds it.
    Outcome start();

Q_SIGNALS:
    // A second start asked the first one to show itself.
    void activationRequested();

private:
    QString m_key;
    QString m_folder;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace kvr
