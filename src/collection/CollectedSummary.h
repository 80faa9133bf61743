#pragma once
#include <QDateTime>
#include <QString>

namespace kvr {

// What the unattended collector filed while no window held the data folder:
// how many events, how many of them alarms, and the period they fall in. The
// collector adds to it; the window reads it at its start, tells the
// operator, and clears it. Kept in "COLLECTED.INI" in the data folder:
//   [Collected]
//   Events=120
//   Alarms=3
//   From=2026-12-18T02:00:04
//   To=2026-12-18T06:59:58
class CollectedSummary {
public:
    int events = 0;
    int alarms = 0;
    QDateTime from; // local time of the earliest event, invalid when none
    QDateTime to;   // local time of the latest

    static QString fileName() { return QStringLiteral("COLLECTED.INI"); }

    // Counts one filed event of the given colour class at its local time.
    void add(int colourClass, const QDateTime &moment);
    bool isEmpty() const { return events == 0; }

    // An absent or unreadable file is an empty summary.
    static CollectedSummary read(const QString &folder);
    // Adds `more` to what the file holds, written whole or not at all.
    [[nodiscard]] static bool addTo(const QString &folder, const CollectedSummary &more);
    [[nodiscard]] static bool clear(const QString &folder);

    // "120 events, 3 of them alarms, from 18/12/2026 02:00 to 06:59."
    QString text() const;
};

} // namespace kvr
