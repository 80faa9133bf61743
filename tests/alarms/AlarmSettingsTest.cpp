/*
 * Checks how alarm settings pass between KVR.INI and memory, and how they decide whether an event
 * raises an alarm. The file cases work in a temporary folder: one reads a file without alarm
 * settings, the other writes settings through one IniFile and compares what a second one reads.
 * The door and address cases need no file; they hand text to the static parsers and compare the
 * resulting lists and answers.
 */
#include "alarms/AlarmSettings.h"
#include "common/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kvr;

namespace {

TEST(AlarmSettings, WithoutTheSectionNothingRaisesAnAlarm)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("KVR.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Main]\r\nComPort=1\r\n");
    f.close();
    IniFile ini(f.fileName());
    const AlarmSettings s = AlarmSettings::read(ini);
    EXPECT_FALSE(s.anyEnabled());
    for (AlarmKind k : allAlarmKinds)
        EXPECT_FALSE(s.raises(k, 0, 0));
    // Reading wrote nothing.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Main]\r\nComPort=1\r\n"));
}

TEST(AlarmSettings, WrittenSettingsReadBackTheSame)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("KVR.INI")));
    AlarmSettings s;
    // The values are enabled, notify, sound, mail and the doors. Doors are pairs of controller and
    // door counted from 1, and a pair with door 0 has to survive the file as well.
    s.rule(AlarmKind::DoorForcedOpen) = {true, true, false, true, {{1, 1}, {3, 0}}};
    s.rule(AlarmKind::LoggerOffline) = {true, false, true, false, {}};
    s.OfflineMinutes = 25;
    s.MailCommand = QStringLiteral("/usr/sbin/sendmail -oi -f kvr@example.org");
    s.MailTo = {QStringLiteral("guard@example.org"), QStringLiteral("office@site.example.com")};
    s.SoundCommand = QStringLiteral("paplay /tmp/a b.oga");
    s.write(ini);
    IniFile again(ini.path());
    EXPECT_EQ(AlarmSettings::read(again), s);
}

TEST(AlarmSettings, DoorsLimitTheAlarm)
{
    AlarmSettings s;
    s.rule(AlarmKind::DoorForcedOpen) = {true, false, false, false,
                                         AlarmSettings::parseDoors(QStringLiteral("1.2; 3,x,9.1,4.3"))};
    s.rule(AlarmKind::ControllerOffline) = {true, false, false, false,
                                            AlarmSettings::parseDoors(QStringLiteral("2.1"))};
    // Both separators are read, but the text comes back with semicolons and no blanks. The entries
    // x, 9.1 and 4.3 are dropped without spoiling the valid ones beside them.
    EXPECT_EQ(AlarmSettings::doorsText(s.rule(AlarmKind::DoorForcedOpen).Doors), QStringLiteral("1.2;3"));
    struct Case {
        AlarmKind kind;
        int controller, door; // 0-based, as in events
        bool raised;
    } cases[] = {
        {AlarmKind::DoorForcedOpen, 0, 1, true},  // 1.2
        {AlarmKind::DoorForcedOpen, 0, 0, false}, // 1.1 not chosen
        {AlarmKind::DoorForcedOpen, 2, 0, true},  // controller 3, both doors
        {AlarmKind::DoorForcedOpen, 2, 1, true},
        {AlarmKind::DoorForcedOpen, 3, 0, false},   // 4.3 is no door
        {AlarmKind::ControllerOffline, 1, 1, true}, // by its controller
        {AlarmKind::ControllerOffline, 0, 0, false},
        {AlarmKind::KeypadLockout, 0, 0, false}, // not enabled
    };
    // The arguments count from 0 while the text counts from 1, so controller 0, door 1 is 1.2.
    // ControllerOffline is limited to 2.1, yet asking for controller 1, door 1, which is 2.2,
    // still raises it.
    for (const Case &c : cases)
        EXPECT_EQ(s.raises(c.kind, c.controller, c.door), c.raised)
            << alarmKindKey(c.kind).toStdString() << " " << c.controller << "." << c.door;
}

TEST(AlarmSettings, OnlyPlainAddressesAreRecipients)
{
    const struct {
        const char *address;
        bool valid;
    } cases[] = {
        {"guard@example.org", true},
        {"first.last+alarm@mail.site-1.example.com", true},
        {"-oQ/tmp/x@example.org", false}, // an option of the mail command
        {"guard@example", false},
        {"Guard <guard@example.org>", false},
        {"guard@example.org\nBcc: x@y.org", false},
        {"a@b@example.org", false},
        {"guard@-example.org", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AlarmSettings::validAddress(QString::fromUtf8(c.address)), c.valid) << c.address;
    QStringList invalid;
    EXPECT_EQ(AlarmSettings::parseAddresses(
                  QStringLiteral("a@example.org; -x@example.org,b@example.org a@example.org"), &invalid),
              (QStringList{QStringLiteral("a@example.org"), QStringLiteral("b@example.org")}));
    EXPECT_EQ(invalid, QStringList{QStringLiteral("-x@example.org")});
}

} // namespace
