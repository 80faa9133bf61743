/*
 * Turns dates into log file names, and names into the paths of files that exist. namesFor and
 * fileNameOf share the same two name builders, so an event's file is among the names of a period
 * that covers its date. The names are built in upper case, and existingPaths relies on that when
 * it looks them up.
 */
#include "events/LogFileSelection.h"

#include "common/LoggerTime.h"
#include "events/EventStruct.h"

#include <QDir>
#include <QHash>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

QString LogFileSelection::dayFileName(QDate day)
{
    return u"EL"_s + twoDigits(day.year() % 100) + twoDigits(day.month()) + twoDigits(day.day()) + u".KVR"_s;
}

QString LogFileSelection::monthFileName(QDate dayInMonth)
{
    // Day 00 keeps month files apart from day files: March 2024 gives EL240300.KVR, its fifth day
    // EL240305.KVR.
    return u"EL"_s + twoDigits(dayInMonth.year() % 100) + twoDigits(dayInMonth.month()) + u"00.KVR"_s;
}

QStringList LogFileSelection::namesFor(QDate first, QDate last, bool monthFiles)
{
    QStringList names;
    if (!first.isValid() || !last.isValid() || last < first)
        return names;
    if (monthFiles) {
        // Counting from the first of the month keeps the last month in: 31 January to 1 March
        // gives three files, while steps from the 31st would pass 1 March and miss the third.
        for (QDate month(first.year(), first.month(), 1); month <= last; month = month.addMonths(1))
            names.append(monthFileName(month));
    }
    for (QDate day = first; day <= last; day = day.addDays(1))
        names.append(dayFileName(day));
    return names;
}

QStringList LogFileSelection::existingPaths(const QString &folder, const QStringList &names)
{
    QStringList paths;
    const QDir dir(folder);
    if (!dir.exists())
        return paths;
    // One listing of the folder instead of one open per name.
    QHash<QString, QString> present;
    const QStringList entries = dir.entryList({u"*.kvr"_s}, QDir::Files | QDir::Readable, QDir::NoSort);
    present.reserve(entries.size());
    // The key is upper case for the lookup; the value keeps the spelling on the disk, which a
    // case-sensitive system needs to open the file.
    for (const QString &entry : entries)
        present.insert(entry.toUpper(), entry);
    for (const QString &name : names) {
        const auto found = present.constFind(name);
        if (found != present.constEnd())
            paths.append(dir.filePath(found.value()));
    }
    return paths;
}

QString LogFileSelection::fileNameOf(uint32_t time, uint8_t kind, const QTimeZone &zone, int dstOffsetMinutes)
{
    const QDateTime moment = LoggerTime::toDateTime(time, zone, dstOffsetMinutes);
    QDate date = moment.date();
    if (!date.isValid()) {
        // Without a zone there is no normalised date; the stamp's own fields
        // still name a file, so the event is not lost.
        const LoggerTimeFields f = LoggerTime::decompose(time);
        // Adding days lets a day beyond the month's end run over instead of failing: 31 April
        // becomes 1 May.
        date = QDate(f.Year, f.Month, 1).addDays(f.Day - 1);
    }
    return kind == SoftwareEventKind ? monthFileName(date) : dayFileName(date);
}

} // namespace kvr
