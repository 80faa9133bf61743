#pragma once
#include <QByteArray>
#include <QDateTime>

namespace kvr::sim {

// The logger's own clock. It runs on standard time; with daylight-saving
// rules set it marks stamps taken inside the summer period with bit 31 and
// the program adds the offset back for display.
class LoggerClock {
public:
    static constexpr quint32 DstMark = 0x80000000u;

    // wallAtZero: the clock reading at model time 0 (a plain calendar time,
    // no zone); invalid means 1 January 2015.
    explicit LoggerClock(const QDateTime &wallAtZero = {});

    // Command 16 payload after the code: 7 BCD/binary time bytes, optionally
    // followed by the 7 rule bytes. False (and nothing changed) for a bad field.
    bool set(QByteArrayView payload, qint64 nowMs);

    QDateTime timeAt(qint64 nowMs) const; // standard time, kept zone-less as UTC
    bool dstAt(qint64 nowMs) const;
    quint32 stampAt(qint64 nowMs) const;
    bool rulesEnabled() const { return m_rulesEnabled; }
    int dstOffsetMinutes() const { return m_offsetMinutes; }
    QByteArray ruleBytes() const { return m_ruleBytes; }
    // The seven clock bytes as command 16 carries them, for the status block.
    QByteArray clockBytes(qint64 nowMs) const;

    // Seconds since 2015 in the 31-day-month calendar (no DST mark).
    static quint32 secondsOf(const QDateTime &t);
    static quint32 secondsOf(int year, int month, int day, int hour, int minute, int second);
    // Calendar fields of a stamp (bit 31 ignored); months all 31 days long.
    static QString stampText(quint32 stamp);
    static int fromBcd(quint8 b, bool *ok);
    static quint8 toBcd(int v) { return quint8(((v / 10) % 10) << 4 | (v % 10)); }
    static QDateTime plain(const QDate &d, const QTime &t);

private:
    bool inDst(const QDateTime &standard) const;

    QDateTime m_base; // clock reading at m_baseMs
    qint64 m_baseMs = 0;
    bool m_rulesEnabled = false;
    int m_startMonth = 0, m_startDow = 0, m_startWeek = 0;
    int m_endMonth = 0, m_endDow = 0, m_endWeek = 0;
    int m_offsetMinutes = 60;
    QByteArray m_ruleBytes = QByteArray(7, '\0');
};

} // namespace kvr::sim
