#pragma once
#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

namespace kvr {

// One instance at a time. A lock file decides who is first; the first
// instance listens on a local socket, and a second start only asks it to come
// to the front, then ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome { First, ActivatedOther, OtherUnreachable };

    explicit SingleInstance(QString key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or wakes the instance that holds it.
    Outcome start();

Q_SIGNALS:
    // A second start asked the first one to show itself.
    void activationRequested();

private:
    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace kvr
