/*
 * Keeps a tally of filed events and carries it from one run to another in a small key=value file.
 * Counts build up in memory through add; addTo then reads the stored tally, merges the new one
 * into it and rewrites the file. A reader loads the tally, turns it into a sentence and clears the
 * file, so that the next merge starts from zero.
 */
#include "collection/CollectedSummary.h"

#include "common/AppState.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

QString pathIn(const QString &folder)
{
    return QDir(folder).filePath(CollectedSummary::fileName());
}

} // namespace

void CollectedSummary::add(int colourClass, const QDateTime &moment)
{
    ++events;
    if (colourClass == AlarmColour)
        ++alarms;
    // An event without a valid time is still counted; it just leaves the period alone.
    if (!moment.isValid())
        return;
    if (!from.isValid() || moment < from)
        from = moment;
    if (!to.isValid() || moment > to)
        to = moment;
}

CollectedSummary CollectedSummary::read(const QString &folder)
{
    CollectedSummary s;
    QFile file(pathIn(folder));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return s;
    // A handful of keys of our own: read by hand, so a damaged file can
    // only give an empty summary.
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(256)).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        // Skips the section header, which has no equals sign (-1), and lines with an empty key
        // (0).
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        // Text that is not a number converts to 0, and a negative count is raised to 0.
        if (key == "Events"_L1)
            s.events = qMax(0, value.toInt());
        else if (key == "Alarms"_L1)
            s.alarms = qMax(0, value.toInt());
        else if (key == "From"_L1)
            s.from = QDateTime::fromString(value, Qt::ISODate);
        else if (key == "To"_L1)
            s.to = QDateTime::fromString(value, Qt::ISODate);
    }
    // Done after the loop because the keys may come in any order: Events=2 with Alarms=5 gives 2
    // alarms.
    s.alarms = qMin(s.alarms, s.events);
    return s;
}

bool CollectedSummary::addTo(const QString &folder, const CollectedSummary &more)
{
    // With nothing to add, the file is neither created nor rewritten.
    if (more.isEmpty())
        return true;
    CollectedSummary s = read(folder);
    s.events += more.events;
    s.alarms += more.alarms;
    for (const QDateTime &moment : {more.from, more.to}) {
        if (!moment.isValid())
            continue;
        if (!s.from.isValid() || moment < s.from)
            s.from = moment;
        if (!s.to.isValid() || moment > s.to)
            s.to = moment;
    }
    QSaveFile file(pathIn(folder));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    // An invalid date is written as an empty value, which read turns back into an invalid date.
    out << "[Collected]\n"
        << "Events=" << s.events << '\n'
        << "Alarms=" << s.alarms << '\n'
        << "From=" << s.from.toString(Qt::ISODate) << '\n'
        << "To=" << s.to.toString(Qt::ISODate) << '\n';
    // The stream buffers its text, so it must reach the file before commit puts that in place.
    out.flush();
    return file.commit();
}

bool CollectedSummary::clear(const QString &folder)
{
    const QString path = pathIn(folder);
    // A missing file counts as cleared; false means the removal failed.
    return !QFile::exists(path) || QFile::remove(path);
}

QString CollectedSummary::text() const
{
    QString t = events == 1 ? u"1 event"_s : u"%1 events"_s.arg(events);
    if (alarms > 0)
        t += alarms == 1 ? u", 1 of them an alarm"_s : u", %1 of them alarms"_s.arg(alarms);
    if (from.isValid() && to.isValid())
        t += u", from %1 to %2"_s.arg(from.toString(u"dd/MM/yyyy hh:mm"_s),
                                      to.toString(u"dd/MM/yyyy hh:mm"_s));
    return t + u'.';
}

} // namespace kvr
