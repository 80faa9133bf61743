/*
 * Writes log files for the search tests into a temporary folder, which is deleted with the object.
 * stamp() and event() make a record, fileOf() picks its file by time and kind, and add() encodes
 * it and appends it there. The order of the add() calls is therefore the order within a file.
 */
#pragma once
#include "common/LoggerTime.h"
#include "events/DayFileRecord.h"
#include "events/EventStruct.h"
#include "events/LogFileSelection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace kvr::test {

// A logs folder filled record by record, each record appended to the file
// the program would append it to.
class SearchTestLogs {
public:
    explicit SearchTestLogs(QTimeZone zone = QTimeZone("Europe/Berlin")) : m_zone(std::move(zone)) {}

    QString folder() const { return m_dir.path() + u'/'; }
    const QTimeZone &zone() const { return m_zone; }

    static uint32_t stamp(int y, int mo, int d, int h, int mi, int s = 0, bool dst = false)
    {
        // The mark does not change the digits: 9:30 with dst is stored as 9:30 and shown as 10:30.
        return LoggerTime::compose({y, mo, d, h, mi, s, dst});
    }
    static EventStruct event(uint32_t time, uint8_t kind, const QString &text, uint8_t controller = 0,
                             uint8_t door = 0)
    {
        EventStruct e;
        e.Time = time;
        e.Kind = kind;
        e.Controller = controller;
        e.Door = door;
        e.EventText = text;
        e.ActionText = QStringLiteral("Action");
        e.DoorText = QStringLiteral("Door %1").arg(door + 1);
        return e;
    }

    QString fileOf(const EventStruct &e) const
    {
        return LogFileSelection::fileNameOf(e.Time, e.Kind, m_zone, 60);
    }

    void add(const EventStruct &e) { appendBytes(fileOf(e), DayFileRecord::encode(e)); }

    void appendBytes(const QString &name, const QByteArray &bytes)
    {
        // Append creates a missing file, so empty bytes leave an empty file behind.
        QFile f(folder() + name);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(bytes);
    }

private:
    QTemporaryDir m_dir;
    QTimeZone m_zone;
};

} // namespace kvr::test
