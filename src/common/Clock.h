#pragma once
#include <QDateTime>
#include <QTimeZone>

namespace kvr {

// "Now" and the local zone come from here, so tests can pin both.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // an instant; convert with zone()
    virtual QTimeZone zone() const = 0;
    // Monotonic milliseconds for deadlines: setting the PC clock back must
    // never freeze a wait.
    virtual qint64 monotonicMs() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    QTimeZone zone() const override;
    qint64 monotonicMs() const override;

private:
    mutable QTimeZone m_zone;
    mutable qint64 m_zoneCheckedMs = 0;
    mutable bool m_zoneValid = false;
};

} // namespace kvr
