#pragma once
#include "alarms/AlarmKinds.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace kvr {

class IniFile;

// One door an alarm is limited to: controller 1..8, door 1 or 2, or 0 for
// both doors of the controller.
struct AlarmDoor {
    int Controller = 0;
    int Door = 0;
    friend bool operator==(const AlarmDoor &, const AlarmDoor &) = default;
};

// What one alarm kind does.
struct AlarmRule {
    bool Enabled = false;
    bool Notify = false;
    bool Sound = false;
    bool Mail = false;
    QList<AlarmDoor> Doors; // empty: every door
    friend bool operator==(const AlarmRule &, const AlarmRule &) = default;
};

// The section [Alarms] of KVR.INI. Without it no kind is enabled and the
// program behaves as it did before alarms existed.
//
//   [Alarms]
//   DoorForcedOpen=1
//   DoorForcedOpenActions=Notify;Sound;Mail
//   DoorForcedOpenDoors=1.1;3        (controller.door; a controller alone: both doors)
//   OfflineMinutes=10
//   MailCommand=/usr/sbin/sendmail -oi
//   MailTo=guard@example.org;office@example.org
//   SoundCommand=paplay /usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga
struct AlarmSettings {
    std::array<AlarmRule, AlarmKindCount> Rules{};
    int OfflineMinutes = 10;
    QString MailCommand = QStringLiteral("/usr/sbin/sendmail -oi");
    QStringList MailTo;
    QString SoundCommand;

    AlarmRule &rule(AlarmKind kind) { return Rules[static_cast<size_t>(kind)]; }
    const AlarmRule &rule(AlarmKind kind) const { return Rules[static_cast<size_t>(kind)]; }
    // Whether an alarm of this kind at this controller (0..7) and door (0..1)
    // is raised; a controller-offline alarm is matched by its controller.
    bool raises(AlarmKind kind, int controller, int door) const;
    bool anyEnabled() const;

    static AlarmSettings read(const IniFile &ini);
    void write(IniFile &ini) const;

    // "1.1;3" and back; a malformed or out-of-range entry is left out.
    static QList<AlarmDoor> parseDoors(const QString &text);
    static QString doorsText(const QList<AlarmDoor> &doors);
    // Plain addresses only (local@domain): no names, no blanks, nothing
    // that starts with "-" and could pass for an option of the mail command.
    static bool validAddress(const QString &address);
    // Recipients separated by ";" "," or blanks; `invalid` gets those that
    // are no plain address.
    static QStringList parseAddresses(const QString &text, QStringList *invalid = nullptr);

    friend bool operator==(const AlarmSettings &, const AlarmSettings &) = default;
};

} // namespace kvr
