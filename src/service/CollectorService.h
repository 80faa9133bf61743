#pragma once
#include "service/Handover.h"

#include <QDeadlineTimer>
#include <QLockFile>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace kvr {

class Clock;
class CollectorSession;

// The unattended collector on one data folder. It collects while it holds
// the folder's lock; a window that starts on the folder asks it (Handover)
// to let go, and once the window has closed or died it takes the folder
// back, within two seconds. One collector per folder: its own lock file
// keeps a second one out.
class CollectorService : public QObject {
    Q_OBJECT
public:
    // `shared`: the folder is shared by a group, whose members' windows may
    // ask for it.
    CollectorService(QString folder, bool shared, const Clock &clock, QObject *parent = nullptr);
    ~CollectorService() override;

    // Takes the collector's own lock and listens for windows. False when
    // another collector runs on the folder or the socket cannot be made.
    [[nodiscard]] bool start();
    // Ends the exchange in progress, closes the port, lets go of the folder
    // and then calls `finished`.
    void quit(std::function<void()> finished);

    bool collecting() const { return bool(m_session); }
    CollectorSession *session() const { return m_session.get(); }
    // How often the folder was taken (a start counts).
    int takeovers() const { return m_takeovers; }

    static QString instanceLockName() { return QStringLiteral("KVR-COLLECTOR.lock"); }

Q_SIGNALS:
    void collectingChanged(bool collecting);

private:
    void poll();
    void release(std::function<void()> then);
    void onReleaseRequested();

    QString m_folder;
    bool m_shared;
    const Clock &m_clock;
    QLockFile m_instanceLock;
    std::unique_ptr<QLockFile> m_folderLock;
    Handover m_handover;
    std::unique_ptr<CollectorSession> m_session;
    QTimer m_poll;
    QDeadlineTimer m_yield{0};
    bool m_releasing = false;
    bool m_quitting = false;
    bool m_toldHeld = false;
    int m_takeovers = 0;
};

} // namespace kvr
