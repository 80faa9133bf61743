#pragma once
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

namespace kvr {

// How the window and the unattended collector hand the data folder (and
// with it the logger's port) to each other. The collector listens on a
// local socket in the data folder itself, so only accounts that may use the
// folder can reach it. A window that finds the folder held sends "release";
// the collector ends its exchange, closes the port, lets go of the folder's
// lock and answers "released". It takes the folder back once the window has
// let go of the lock (closed, or died).
class Handover : public QObject {
    Q_OBJECT
public:
    explicit Handover(QString folder, QObject *parent = nullptr);
    ~Handover() override;

    // The socket's name for a data folder: its path in the folder, or a name
    // of the account's own runtime folder when that path is too long.
    static QString socketName(const QString &folder);

    // The window's side: asks a collector on `folder` to let go of it and,
    // once it answered that it did, calls `takeOver` (which takes the lock)
    // while still connected, so the collector does not take the folder back
    // in between. False when no collector listens, it did not answer within
    // `timeoutMs`, or takeOver failed.
    [[nodiscard]] static bool askToRelease(const QString &folder, const std::function<bool()> &takeOver,
                                           int timeoutMs = 5000);

    // The collector's side: listens; `shared` lets the folder's group in.
    [[nodiscard]] bool listen(bool shared);
    // Whether a window asked and has not gone since (it is taking the lock).
    bool windowWaiting() const { return m_waiting > 0; }
    // Answers every asker waiting for the release.
    void released();

Q_SIGNALS:
    void releaseRequested();

private:
    QString m_folder;
    QLocalServer m_server;
    int m_waiting = 0;
};

} // namespace kvr
