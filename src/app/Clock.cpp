#include "app/Clock.h"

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
    if (!zoneValid_ || now - zoneCheckedMs_ > 5000) {
        zone_ = QTimeZone::systemTimeZone();
        zoneCheckedMs_ = now;
        zoneValid_ = true;
    }
    return zone_;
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
