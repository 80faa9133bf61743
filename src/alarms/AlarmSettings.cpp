/*
 * Reads and writes the alarm rules in the "Alarms" section of the settings file and answers
 * whether a rule lets an alarm through for a given place. Each kind has three entries built from
 * its key: the key itself switches it on, and the key with "Actions" or "Doors" added holds a
 * list. write() joins lists with semicolons, one of the separators read() splits at, so what is
 * saved can be read again.
 */
#include "alarms/AlarmSettings.h"

#include "common/IniFile.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {
const QString Section = u"Alarms"_s;
constexpr int MaxOfflineMinutes = 24 * 60;
} // namespace

// Controller and door come counted from 0, while the rule's list counts from 1. An empty list
// means everywhere. Controller 1, door 0 is matched by the entries "2" and "2.1" but not by "2.2".
bool AlarmSettings::raises(AlarmKind kind, int controller, int door) const
{
    const AlarmRule &r = rule(kind);
    if (!r.Enabled)
        return false;
    if (r.Doors.isEmpty())
        return true;
    for (const AlarmDoor &d : r.Doors) {
        if (d.Controller != controller + 1)
            continue;
        // An offline controller concerns both its doors, so the entry "2.1" is enough to let
        // controller 2 through.
        if (d.Door == 0 || kind == AlarmKind::ControllerOffline || d.Door == door + 1)
            return true;
    }
    return false;
}

bool AlarmSettings::anyEnabled() const
{
    for (const AlarmRule &r : Rules)
        if (r.Enabled)
            return true;
    return false;
}

AlarmSettings AlarmSettings::read(const IniFile &ini)
{
    AlarmSettings s;
    for (AlarmKind kind : allAlarmKinds) {
        const QString key = alarmKindKey(kind);
        AlarmRule &r = s.rule(kind);
        // Off unless the file says otherwise, so a missing entry raises no alarm.
        r.Enabled = ini.readBool(Section, key, false);
        const QStringList actions = ini.readString(Section, key + u"Actions"_s, {})
                                        .split(QRegularExpression(u"[;, ]+"_s), Qt::SkipEmptyParts);
        for (const QString &a : actions) {
            // Or-ed over the words, so order and repeats don't matter, and an unknown word sets
            // nothing.
            r.Notify |= a.compare(u"Notify"_s, Qt::CaseInsensitive) == 0;
            r.Sound |= a.compare(u"Sound"_s, Qt::CaseInsensitive) == 0;
            r.Mail |= a.compare(u"Mail"_s, Qt::CaseInsensitive) == 0;
        }
        r.Doors = parseDoors(ini.readString(Section, key + u"Doors"_s, {}));
    }
    // Held between one minute and one day: 0 becomes 1 and 5000 becomes 1440.
    s.OfflineMinutes =
        std::clamp(ini.readInteger(Section, u"OfflineMinutes"_s, s.OfflineMinutes), 1, MaxOfflineMinutes);
    s.MailCommand = ini.readString(Section, u"MailCommand"_s, s.MailCommand);
    s.MailTo = parseAddresses(ini.readString(Section, u"MailTo"_s, {}));
    s.SoundCommand = ini.readString(Section, u"SoundCommand"_s, {});
    return s;
}

void AlarmSettings::write(IniFile &ini) const
{
    IniFile::Batch batch(ini);
    for (AlarmKind kind : allAlarmKinds) {
        const QString key = alarmKindKey(kind);
        const AlarmRule &r = rule(kind);
        QStringList actions;
        if (r.Notify)
            actions << u"Notify"_s;
        if (r.Sound)
            actions << u"Sound"_s;
        if (r.Mail)
            actions << u"Mail"_s;
        ini.writeBool(Section, key, r.Enabled);
        ini.writeString(Section, key + u"Actions"_s, actions.join(u';'));
        ini.writeString(Section, key + u"Doors"_s, doorsText(r.Doors));
    }
    ini.writeInteger(Section, u"OfflineMinutes"_s, OfflineMinutes);
    ini.writeString(Section, u"MailCommand"_s, MailCommand);
    ini.writeString(Section, u"MailTo"_s, MailTo.join(u';'));
    ini.writeString(Section, u"SoundCommand"_s, SoundCommand);
}

// Entries that don't fit are skipped and repeats dropped: "2.1;3;9;2.1" gives door 1 of controller
// 2 and the whole of controller 3, stored with door 0.
QList<AlarmDoor> AlarmSettings::parseDoors(const QString &text)
{
    QList<AlarmDoor> doors;
    static const QRegularExpression entry(u"^([1-8])(?:\\.([12]))?$"_s);
    for (const QString &part : text.split(QRegularExpression(u"[;, ]+"_s), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = entry.match(part);
        if (!m.hasMatch())
            continue;
        AlarmDoor d{m.captured(1).toInt(), m.captured(2).isEmpty() ? 0 : m.captured(2).toInt()};
        if (!doors.contains(d))
            doors.append(d);
    }
    return doors;
}

// The reverse of parseDoors(): door 0 is written as the bare controller number.
QString AlarmSettings::doorsText(const QList<AlarmDoor> &doors)
{
    QStringList parts;
    for (const AlarmDoor &d : doors)
        parts << (d.Door ? u"%1.%2"_s.arg(d.Controller).arg(d.Door) : QString::number(d.Controller));
    return parts.join(u';');
}

// Accepts plain addresses only, with no display name or quotes. The part before the @ has at most
// 64 characters and starts with a letter, digit or underscore; the domain needs at least one dot.
bool AlarmSettings::validAddress(const QString &address)
{
    static const QRegularExpression plain(
        u"^[A-Za-z0-9_][A-Za-z0-9._%+=-]{0,63}@[A-Za-z0-9](?:[A-Za-z0-9-]{0,62}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,62}[A-Za-z0-9])?)+$"_s);
    return address.size() <= 254 && plain.match(address).hasMatch();
}

// Repeats are found by exact comparison, so addresses that differ in case both stay. Rejected ones
// are appended to `invalid` when the caller passes a list, which is not emptied first; read()
// passes none, so there they are dropped without notice.
QStringList AlarmSettings::parseAddresses(const QString &text, QStringList *invalid)
{
    QStringList valid;
    for (const QString &a : text.split(QRegularExpression(u"[;,\\s]+"_s), Qt::SkipEmptyParts)) {
        if (validAddress(a)) {
            if (!valid.contains(a))
                valid << a;
        } else if (invalid) {
            *invalid << a;
        }
    }
    return valid;
}

} // namespace kvr
