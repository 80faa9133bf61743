#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>

namespace kvr {

// The log files a search over a period reads: the month files of the
// software events ("ELyymm00.KVR") from the first month to the last, and the
// day files ("ELyymmdd.KVR") from the first day to the last, both included.
// Only files that exist are listed, so a period of decades costs one look at
// the folder, not one open per day.
class LogFileSelection {
public:
    // Every file name of the period, month files first, each group in date
    // order, whether the file exists or not.
    static QStringList namesFor(QDate first, QDate last, bool monthFiles);

    // The paths of the named files that exist in `folder` (with a trailing
    // separator). Names are matched without regard to case, as on the
    // system the files may come from.
    static QStringList existingPaths(const QString &folder, const QStringList &names);

    static QString dayFileName(QDate day);
    static QString monthFileName(QDate dayInMonth);
    // The file an event of this time stamp and kind is filed in: the month
    // file for the program's own events, else the day file of its local date.
    static QString fileNameOf(uint32_t time, uint8_t kind, const QTimeZone &zone, int dstOffsetMinutes);
};

} // namespace kvr
