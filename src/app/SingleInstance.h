#pragma once
#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <functional>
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

    // Takes the lock, or wakes the instance that holds it. A holder that is
    // no window (the unattended collector) is asked through the release
    // request to let go; it calls `takeOver` once it has.
    Outcome start();
    using ReleaseRequest = std::function<bool(const std::function<bool()> &takeOver)>;
    void setReleaseRequest(ReleaseRequest request) { m_releaseRequest = std::move(request); }

Q_SIGNALS:
    // A second start asked the first one to show itself.
    void activationRequested();

private:
    bool takeLock();
    void listen();

    QString m_key;
    QString m_folder;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    ReleaseRequest m_releaseRequest;
    QLocalServer m_server;
};

} // namespace kvr
