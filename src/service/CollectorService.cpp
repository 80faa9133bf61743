/*
 * Collects for a data folder only while it holds the folder's lock, and gives the lock up when a
 * window asks. A timer calls poll(), which takes the lock and starts a session when the folder is
 * free; release() goes the other way, stopping the session, then dropping the lock, then telling
 * the caller. m_releasing and m_quitting keep poll() from starting a new session in the meantime.
 */
#include "service/CollectorService.h"

#include "common/FolderLock.h"
#include "service/CollectorSession.h"
#include "service/ServiceLog.h"

#include <QDir>

namespace kvr {

namespace {
// After a window asked: time it has to take the lock before the collector
// looks again.
constexpr int YieldMs = 3000;
constexpr int PollMs = 1000;
} // namespace

// m_folder has to be initialised first, as the instance lock and the handover are built from its
// absolute path.
CollectorService::CollectorService(QString folder, bool shared, const Clock &clock, QObject *parent)
    : QObject(parent), m_folder(QDir(folder).absolutePath()), m_shared(shared), m_clock(clock),
      m_instanceLock(QDir(m_folder).filePath(instanceLockName())), m_handover(m_folder)
{
    m_instanceLock.setStaleLockTime(0);
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &CollectorService::poll);
    connect(&m_handover, &Handover::releaseRequested, this, &CollectorService::onReleaseRequested);
}

CollectorService::~CollectorService()
{
    // The session has to end before the lock is dropped, or a window could enter the folder while
    // it is still in use.
    m_poll.stop();
    m_session.reset();
    m_folderLock.reset();
}

bool CollectorService::start()
{
    if (!m_instanceLock.tryLock(100)) {
        ServiceLog::error(QStringLiteral("Another collector runs on the data folder %1.").arg(m_folder));
        return false;
    }
    if (!m_handover.listen(m_shared)) {
        ServiceLog::error(QStringLiteral("The collector cannot listen for windows at %1.")
                              .arg(Handover::socketName(m_folder)));
        return false;
    }
    ServiceLog::info(QStringLiteral("Collecting for the data folder %1.").arg(m_folder));
    poll();
    m_poll.start();
    return true;
}

void CollectorService::poll()
{
    if (m_session || m_releasing || m_quitting)
        return;
    // A waiting window goes first, and after a handover the lock is left alone for 3 seconds.
    if (m_handover.windowWaiting() || !m_yield.hasExpired())
        return;
    auto lock = std::make_unique<QLockFile>(FolderLock::path(m_folder));
    // A lock left by a program that died is taken over (its process is gone).
    lock->setStaleLockTime(0);
    // Does not wait for the lock, as the next tick tries again. m_toldHeld limits the notice to
    // one for each stretch of being held.
    if (!lock->tryLock(0)) {
        if (!m_toldHeld)
            ServiceLog::notice(
                QStringLiteral("The window holds the data folder: collecting waits until it closes."));
        m_toldHeld = true;
        return;
    }
    m_toldHeld = false;
    m_folderLock = std::move(lock);
    ++m_takeovers;
    ServiceLog::info(m_takeovers == 1 ? QStringLiteral("Took the data folder.")
                                      : QStringLiteral("Took the data folder back."));
    m_session = std::make_unique<CollectorSession>(m_folder, m_clock);
    Q_EMIT collectingChanged(true);
    m_session->start();
}

void CollectorService::release(std::function<void()> then)
{
    if (!m_session) {
        then();
        return;
    }
    if (m_releasing) {
        // Already on its way: the later caller is told too.
        connect(
            this, &CollectorService::collectingChanged, this,
            [then](bool on) {
                if (!on)
                    then();
            },
            Qt::SingleShotConnection);
        return;
    }
    m_releasing = true;
    m_session->stop([this, then] {
        // The session goes once its stop has returned to us.
        QTimer::singleShot(0, this, [this, then] {
            // The order matters: the session goes while the lock is still held, and m_releasing is
            // cleared before anyone is told. Callers that joined a running release hear it through
            // the signal, before then() of the first caller.
            m_session.reset();
            m_folderLock.reset(); // unlocks
            m_releasing = false;
            Q_EMIT collectingChanged(false);
            then();
        });
    });
}

void CollectorService::onReleaseRequested()
{
    ServiceLog::notice(QStringLiteral("A window asked for the data folder: handing it over."));
    release([this] {
        // Set before released() is called, so that poll() does not take the folder straight back.
        m_yield.setRemainingTime(YieldMs);
        m_handover.released();
    });
}

void CollectorService::quit(std::function<void()> finished)
{
    m_quitting = true;
    m_poll.stop();
    release([finished] {
        ServiceLog::info(QStringLiteral("Collector stopped."));
        finished();
    });
}

} // namespace kvr
