#pragma once
#include "common/Clock.h"

namespace kvr::test {

// A clock pinned to one instant and one zone; monotonic time only moves
// when a test advances it (or follows the real one when real = true).
class FixedClock : public Clock {
public:
    FixedClock(QDateTime instant, QTimeZone zone) : m_instant(std::move(instant)), m_zone(std::move(zone)) {}
    QDateTime now() const override { return m_instant; }
    QTimeZone zone() const override { return m_zone; }
    qint64 monotonicMs() const override { return realMonotonic ? m_system.monotonicMs() : monotonic; }

    void set(const QDateTime &instant) { m_instant = instant; }
    void setZone(const QTimeZone &zone) { m_zone = zone; }
    qint64 monotonic = 0;
    bool realMonotonic = true;

private:
    QDateTime m_instant;
    QTimeZone m_zone;
    SystemClock m_system;
};

} // namespace kvr::test
