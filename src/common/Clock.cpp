#include "common/Clock.h"

#include <QElapsedTimer>

namespace kvr {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

QTimeZone SystemClock::zone() const
{
    // Looking the system zone up costs more than converting an event with it,
    // and every event asks twice; a change of the PC's zone is seen within a
    // few seconds.
    const qint64 now = monotonicMs();
    if (!m_zoneValid || now - m_zoneCheckedMs > 5000) {
        m_zone = QTimeZone::systemTimeZone();
        m_zoneCheckedMs = now;
        m_zoneValid = true;
    }
    return m_zone;
}

qint64 SystemClock::monotonicMs() const
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

} // namespace kvr
