#pragma once
#include "app/Clock.h"

namespace kvr::test {

// A clock pinned to one instant and one zone; monotonic time only moves
// when a test advances it (or follows the real one when real = true).
class FixedClock : public Clock {
public:
    FixedClock(QDateTime instant, QTimeZone zone) : instant_(std::move(instant)), zone_(std::move(zone)) {}
    QDateTime now() const override { return instant_; }
    QTimeZone zone() const override { return zone_; }
    qint64 monotonicMs() const override { return realMonotonic ? system_.monotonicMs() : monotonic; }

    void set(const QDateTime &instant) { instant_ = instant; }
    void setZone(const QTimeZone &zone) { zone_ = zone; }
    qint64 monotonic = 0;
    bool realMonotonic = true;

private:
    QDateTime instant_;
    QTimeZone zone_;
    SystemClock system_;
};

} // namespace kvr::test
