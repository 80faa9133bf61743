/*
 * Checks the report calculations without opening a window. Most tests let ReportLogs search its
 * own log files, pass the ReportAccess list to OnSiteNow or Attendance, and compare the outcome as
 * short text lines. The table tests go on through ReportTables to ReportCsv, whose bytes are read
 * back with readCsv, and to ReportPrintout. The roles of the doors steer both ends: they choose
 * the doors to search and decide what counts as an entry or an exit.
 */
#include "reports/Attendance.h"
#include "reports/DoorRoles.h"
#include "reports/OnSiteNow.h"
#include "reports/ReportAccesses.h"
#include "reports/ReportCsv.h"
#include "reports/ReportPrintout.h"
#include "reports/ReportTables.h"

#include "CsvReader.h"
#include "ReportLogs.h"

#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/IniFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::ReportLogs;

// One line for each person, such as "Anna 13:00:00 Front". The order of onSite() is kept, so
// comparing the list also checks the sorting by name.
QStringList onSiteTexts(const OnSiteNow &report)
{
    QStringList texts;
    for (const ReportAccess &a : report.onSite())
        texts.append(a.name + u' ' + ReportTables::timeText(a.wallSecs) + u' ' + a.doorText);
    return texts;
}

// "name dd first door - last door span [single]" per day.
QStringList dayTexts(const Attendance::Result &result)
{
    // The places %7 and %8 touch because the eighth text brings its own leading blank: a day with
    // one access ends in "0:00 single", a day with more ends right after the span.
    QStringList texts;
    for (const Attendance::Day &d : result.days)
        texts.append(u"%1 %2 %3 %4 - %5 %6 %7%8"_s.arg(d.name)
                         .arg(d.date.day())
                         .arg(ReportTables::timeText(d.first.wallSecs), d.first.doorText,
                              ReportTables::timeText(d.last.wallSecs), d.last.doorText,
                              Attendance::spanText(d.spanSecs), d.single ? u" single"_s : QString()));
    return texts;
}

TEST(DoorRoles, KeptInTheSettingsFileUnderTheirOwnSection)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"KVR.INI"_s);
    {
        // The inner block closes the file at its end, so the text is on disk before IniFile opens
        // the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A hand-edited file: letter case does not matter, a wrong word is neither.
        f.write("[DoorRoles]\r\nController3Door2=exit\r\nController4Door1=Maybe\r\n");
    }
    AppState state;
    IniFile ini(path);
    AppSettings settings(ini, state);
    DoorRoles read = DoorRoles::read(settings);
    // The keys count from 1 and role() counts from 0, so Controller3Door2 is read as role(2, 1).
    EXPECT_EQ(read.role(2, 1), DoorRole::Exit);
    EXPECT_EQ(read.role(3, 0), DoorRole::Neither);
    EXPECT_EQ(read.role(0, 0), DoorRole::Neither); // missing: neither
    EXPECT_EQ(read.role(8, 0), DoorRole::Neither); // no such controller

    DoorRoles roles = ReportLogs::roles();
    // Index 7 with door 1 must come out as Controller8Door2 in the file, the check on the key text
    // further down.
    roles.setRole(7, 1, DoorRole::Entry);
    roles.write(settings);
    AppState again;
    // A second IniFile and AppSettings are built from the path alone, so the roles are found only
    // if write() has brought them to the file.
    IniFile reread(path);
    AppSettings settings2(reread, again);
    // The roles written have no mark for controller 3 door 2, so equality also needs write() to
    // replace the "exit" that the hand-edited file had there.
    EXPECT_EQ(DoorRoles::read(settings2), roles);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Controller1Door1=Entry\r\nController1Door2=Exit\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Controller8Door2=Entry")) << text.toStdString();
}

TEST(ReportAccesses, NamesOfAnAccessEvent)
{
    // The action decides whether " & " parts two names: "Smith & Sons" with Momentary stays one
    // user, "Hal & Ida" with the two-code action becomes two. A text with nothing on either side
    // of the " & " is kept whole instead of giving empty names.
    struct Case {
        QString eventText;
        QString action;
        QStringList names;
    } cases[] = {
        {u"Anna"_s, u"Momentary"_s, {u"Anna"_s}},
        {u"Smith & Sons"_s, u"Momentary"_s, {u"Smith & Sons"_s}},
        {u"Hal & Ida"_s, ReportAccesses::TwoCodeAction, {u"Hal"_s, u"Ida"_s}},
        {u"User #012 & Ida"_s, ReportAccesses::TwoCodeAction, {u"User #012"_s, u"Ida"_s}},
        {u" & "_s, ReportAccesses::TwoCodeAction, {u" & "_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReportAccesses::namesOf(c.eventText, c.action), c.names) << c.eventText.toStdString();
}

class ReportsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so events that one test adds to the
    // logs are not seen by another.
    ReportLogs logs;
};

TEST_F(ReportsTest, OnSiteNowCountsTheLastPassThroughAnEntryOrExitDoorOfTheDay)
{
    const DoorRoles roles = ReportLogs::roles();
    const QDate day(2026, 3, 30);
    // The day is fixed here, and accesses of other days do not count towards it.
    OnSiteNow report(roles, day);
    report.add(logs.read(day, day, roles.markedDoors()));
    // Dora only left, Gus was denied, Carl's entry of last night is
    // yesterday's; Finn's office door changes nothing; Anna came back.
    EXPECT_EQ(onSiteTexts(report),
              (QStringList{u"Anna 13:00:00 Front"_s, u"Eve 08:15:00 Front"_s, u"Finn 08:00:00 Front"_s,
                           u"Hal 10:00:00 Front"_s, u"Ida 10:00:00 Front"_s}));

    // The evening before: Carl's night shift has begun.
    OnSiteNow evening(roles, QDate(2026, 3, 27));
    // Anna and Ben Old went out at 16:30 and 17:00. Carl's exit is on the 28th, outside the day
    // read, so his entry at 22:00 is still his last pass.
    evening.add(logs.read(QDate(2026, 3, 27), QDate(2026, 3, 27), roles.markedDoors()));
    EXPECT_EQ(onSiteTexts(evening), (QStringList{u"Carl 22:00:00 Front"_s}));
}

TEST_F(ReportsTest, OnSiteNowTakesLiveEventsInAnyOrderAndTwice)
{
    const DoorRoles roles = ReportLogs::roles();
    const QDate day(2026, 3, 30);
    OnSiteNow report(roles, day);
    report.add(logs.read(day, day, roles.markedDoors()));
    // Live events skip the search and are converted by fromEvent. They get the same zone and
    // offset as the search, so their times can be compared with those read from the logs.
    const auto live = [&](const EventStruct &e) {
        report.add(ReportAccesses::fromEvent(e, logs.zone(), ReportLogs::Dst));
    };
    live(ReportLogs::access(30, 14, 0, u"Eve"_s, ReportLogs::Back));   // leaves
    live(ReportLogs::access(30, 13, 0, u"Anna"_s, ReportLogs::Front)); // the same entry again
    // Anna's entry at 13:00 is already counted, so an exit at 12:00 that arrives later must not
    // take her off: the time of the access decides, not the order of arrival.
    live(ReportLogs::access(30, 12, 0, u"Anna"_s, ReportLogs::Back));  // an older exit, late
    live(ReportLogs::access(30, 14, 5, u"Dora"_s, ReportLogs::Front)); // arrives
    live(ReportLogs::access(31, 6, 5, u"Zoe"_s, ReportLogs::Front));   // tomorrow's
    // Finn's last counted pass is his entry at 08:00, so he would vanish from the list if this
    // event were taken as an exit.
    EventStruct denied = ReportLogs::access(30, 14, 6, u"Finn"_s, ReportLogs::Back);
    denied.Kind = AccessDeniedKind;
    live(denied); // a denied exit is no exit
    EXPECT_EQ(onSiteTexts(report),
              (QStringList{u"Anna 13:00:00 Front"_s, u"Dora 14:05:00 Front"_s, u"Finn 08:00:00 Front"_s,
                           u"Hal 10:00:00 Front"_s, u"Ida 10:00:00 Front"_s}));
}

TEST_F(ReportsTest, WithoutMarkedDoorsNobodyIsOnSite)
{
    const DoorRoles none;
    EXPECT_FALSE(none.anyMarked());
    const QDate day(2026, 3, 30);
    OnSiteNow report(none, day);
    // Reading through all doors makes sure that accesses do reach the report; the list stays empty
    // because no door has a role, not because the search found nothing.
    report.add(logs.read(day, day, ReportLogs::allDoors()));
    EXPECT_TRUE(report.onSite().empty());
}

TEST_F(ReportsTest, AttendancePerUserAndDay)
{
    const DoorRoles roles = ReportLogs::roles();
    const QDate first(2026, 3, 27);
    const QDate last(2026, 3, 30);
    // Finn is the only user whose row depends on the choice of doors. With the office door his day
    // runs from 08:00 to 09:00, a span of 1:00; without it only the entry at 08:00 is left.
    struct Case {
        const char *what;
        bool markedOnly;
        QStringList finn;
    } cases[] = {
        {"all doors", false, {u"Finn 30 08:00:00 Front - 09:00:00 Office 1:00"_s}},
        {"entry and exit doors", true, {u"Finn 30 08:00:00 Front - 08:00:00 Front 0:00 single"_s}},
    };
    for (const Case &c : cases) {
        Attendance::Options options;
        options.first = first;
        options.last = last;
        // The choice of doors is applied twice, in the options for compute() and in the doors
        // searched below, and the two must agree.
        if (c.markedOnly)
            options.markedDoorsOnly = roles;
        const std::vector<ReportAccess> accesses =
            logs.read(first, last, c.markedOnly ? roles.markedDoors() : ReportLogs::allDoors());
        const Attendance::Result result = Attendance::compute(accesses, options);
        // Not in time order (events handed over some other way): the same.
        const std::vector<ReportAccess> backwards(accesses.rbegin(), accesses.rend());
        EXPECT_EQ(dayTexts(Attendance::compute(backwards, options)), dayTexts(result)) << c.what;
        // Anna's 29th spans the clock change: 01:00 to 05:00 shown is three
        // hours. Carl's night shift is a single access on each day. The
        // renamed user shows under each name, as the events show him.
        const QStringList expected =
            QStringList{
                u"Anna 27 08:00:00 Front - 16:30:00 Back 8:30"_s,
                u"Anna 29 01:00:00 Front - 05:00:00 Back 3:00"_s,
                u"Anna 30 08:00:00 Front - 13:00:00 Front 5:00"_s,
                u"Ben New 28 09:00:00 Front - 12:00:00 Back 3:00"_s,
                u"Ben Old 27 09:00:00 Front - 17:00:00 Back 8:00"_s,
                u"Carl 27 22:00:00 Front - 22:00:00 Front 0:00 single"_s,
                u"Carl 28 06:00:00 Back - 06:00:00 Back 0:00 single"_s,
                u"Carl 29 23:50:00 Front - 23:50:00 Front 0:00 single"_s,
                u"Dora 30 07:00:00 Back - 07:00:00 Back 0:00 single"_s,
                u"Eve 30 08:15:00 Front - 08:15:00 Front 0:00 single"_s,
            } +
            c.finn +
            QStringList{
                u"Hal 30 10:00:00 Front - 10:00:00 Front 0:00 single"_s,
                u"Ida 30 10:00:00 Front - 10:00:00 Front 0:00 single"_s,
            };
        // Rows are sorted by name and then by day, so Ben New's 28th stands before Ben Old's 27th.
        EXPECT_EQ(dayTexts(result), expected) << c.what;
        // One total for each name, with Ben New and Ben Old counted apart. The assertion ends the
        // test before the indexes below could run past the end.
        ASSERT_EQ(result.totals.size(), 9u) << c.what;
        EXPECT_EQ(result.totals[0].name, u"Anna"_s);
        // 8:30, 3:00 and 5:00 make 16:30, which is 990 minutes or 59400 seconds.
        EXPECT_EQ(result.totals[0].spanSecs, (8 * 60 + 30 + 3 * 60 + 5 * 60) * 60);
        EXPECT_EQ(result.totals[0].days, 3);
        EXPECT_EQ(result.totals[3].name, u"Carl"_s);
        // Carl's entry on the 27th, exit on the 28th and entry on the 29th are each alone on their
        // day, so none of them adds to a span.
        EXPECT_EQ(result.totals[3].singleDays, 3);
    }
}

TEST_F(ReportsTest, AttendanceOfChosenUsersAndPartOfThePeriod)
{
    Attendance::Options options;
    options.first = QDate(2026, 3, 28);
    options.last = QDate(2026, 3, 29);
    options.names = {u"Ben Old"_s, u"Ben New"_s, u"Carl"_s};
    // The logs are read for four days but the options ask for two, so compute() itself has to drop
    // the 27th and the 30th. Ben Old is chosen but came only on the 27th, and so he gets no row.
    const Attendance::Result result = Attendance::compute(
        logs.read(QDate(2026, 3, 27), QDate(2026, 3, 30), ReportLogs::allDoors()), options);
    EXPECT_EQ(dayTexts(result), (QStringList{u"Ben New 28 09:00:00 Front - 12:00:00 Back 3:00"_s,
                                             u"Carl 28 06:00:00 Back - 06:00:00 Back 0:00 single"_s,
                                             u"Carl 29 23:50:00 Front - 23:50:00 Front 0:00 single"_s}));
}

TEST(AttendanceTexts, SpansAndHours)
{
    // Both texts drop the seconds first. The last case is 163:05:30, which would be 163.09 hours
    // if the half minute counted; from 163:05 it is 163.08.
    struct Case {
        qint64 secs;
        const char *span;
        const char *hours;
    } cases[] = {{0, "0:00", "0.00"},
                 {59, "0:00", "0.00"},
                 {8 * 3600 + 15 * 60, "8:15", "8.25"},
                 {163 * 3600 + 5 * 60 + 30, "163:05", "163.08"}};
    for (const Case &c : cases) {
        EXPECT_EQ(Attendance::spanText(c.secs), QString::fromLatin1(c.span));
        EXPECT_EQ(Attendance::hoursText(c.secs), QString::fromLatin1(c.hours));
    }
}

TEST_F(ReportsTest, AttendanceCsvReadsBackAsTheTable)
{
    // Names a spreadsheet would misread: a comma, a quote, a formula.
    logs.add(ReportLogs::access(30, 9, 0, u"Müller, \"Jo\""_s, ReportLogs::Front));
    logs.add(ReportLogs::access(30, 9, 30, u"=HYPERLINK(\"x\")"_s, ReportLogs::Front));
    Attendance::Options options;
    options.first = QDate(2026, 3, 27);
    options.last = QDate(2026, 3, 30);
    // The German locale shapes the dates, as in 30.03.26, while the hours keep a decimal point, as
    // in 16.50.
    const QLocale locale(QLocale::German, QLocale::Germany);
    const ReportTable table = ReportTables::attendance(
        Attendance::compute(logs.read(options.first, options.last, ReportLogs::allDoors()), options),
        options.first, options.last, locale);

    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(ReportCsv::write(buffer, table));
    const test::CsvFile csv = test::readCsv(buffer.data());
    EXPECT_TRUE(csv.bom);
    ASSERT_TRUE(csv.ok);
    // The heading takes the first record. A line break or comma that was not quoted properly would
    // change the number of records or shift the fields.
    ASSERT_EQ(csv.records.size(), table.rows.size() + 1);
    EXPECT_EQ(csv.records[0], (QStringList{u"Name"_s, u"Date"_s, u"First"_s, u"First Door"_s, u"Last"_s,
                                           u"Last Door"_s, u"Span"_s, u"Hours"_s, u"Note"_s}));
    // The equals sign sorts before the letters, so this user has the first row. The apostrophe put
    // in front keeps a spreadsheet from taking the name as a formula.
    EXPECT_EQ(csv.records[1],
              (QStringList{u"=HYPERLINK(\"x\")"_s.prepend(u'\''), u"30.03.26"_s, u"09:30:00"_s, u"Front"_s,
                           u"09:30:00"_s, u"Front"_s, u"0:00"_s, u"0.00"_s, u"single access"_s}));
    bool sawMueller = false;
    bool sawAnnasTotal = false;
    for (const QStringList &record : csv.records) {
        sawMueller = sawMueller || record[0] == u"Müller, \"Jo\""_s;
        if (record[0] == u"Anna"_s && record[1] == u"Total"_s) {
            sawAnnasTotal = true;
            // From field 6 on come Span, Hours and Note; 16:30 is 16.50 in decimal hours.
            EXPECT_EQ(record.mid(6), (QStringList{u"16:30"_s, u"16.50"_s, u"3 days"_s}));
        }
    }
    EXPECT_TRUE(sawMueller);
    EXPECT_TRUE(sawAnnasTotal);
}

TEST_F(ReportsTest, OnSiteNowTableCsvAndPrintout)
{
    const DoorRoles roles = ReportLogs::roles();
    const QDate day(2026, 3, 30);
    OnSiteNow report(roles, day);
    report.add(logs.read(day, day, roles.markedDoors()));
    const QLocale locale(QLocale::German, QLocale::Germany);
    // The time in the title is passed in by the caller, so the expected text does not depend on
    // the clock of the machine.
    const ReportTable table = ReportTables::onSiteNow(report.onSite(), QDateTime(day, QTime(14, 2)), locale);
    EXPECT_EQ(table.title, u"KVR On Site Now - 30.03.26 14:02 - 5 people on site"_s);
    const test::CsvFile csv = test::readCsv(ReportCsv::bytes(table));
    ASSERT_TRUE(csv.ok);
    // A heading and five people.
    ASSERT_EQ(csv.records.size(), 6);
    EXPECT_EQ(csv.records[0], (QStringList{u"Name"_s, u"Since"_s, u"Door"_s, u"Controller"_s}));
    EXPECT_EQ(csv.records[1].value(0), u"Anna"_s);
    EXPECT_EQ(csv.records[1].value(2), u"Front"_s);
    // The events hold controller 0 for this door; the table shows it counted from 1.
    EXPECT_EQ(csv.records[1].value(3), u"1"_s);

    const ListPrintout printout = ReportPrintout::build(table);
    EXPECT_TRUE(printout.printHeadings);
    EXPECT_EQ(printout.title, table.title);
    ASSERT_EQ(printout.columns.size(), 4);
    EXPECT_EQ(printout.columns[1].heading, u"Since"_s);
    EXPECT_EQ(printout.rows, table.rows);
}

} // namespace
} // namespace kvr
