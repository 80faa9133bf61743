/*
 * Drives the report windows by keyboard, as a user would, through the menu handlers. Each test
 * puts its steps into handlers.onWindowShown, which runs while the handler has the window open,
 * and the steps end with a key that closes the window so that the handler returns. What the window
 * left behind is checked afterwards: the PDF, the CSV file, the messages or the stored roles. The
 * `shown` flag proves that the steps ran at all, since a callback that is never called would fail
 * nothing.
 */
#include "reports/ui/ReportsHandlers.h"
#include "reports/ui/TAttendanceForm.h"
#include "reports/ui/TDoorRolesForm.h"
#include "reports/ui/TOnSiteNowForm.h"

#include "../CsvReader.h"
#include "../ReportLogs.h"

#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/IniFile.h"
#include "common/LoggerTime.h"
#include "events/EventListModel.h"
#include "printing/ui/TPrintListForm.h"
#include "reports/DoorRoles.h"
#include "site/SiteData.h"

#include "FakeMessageService.h"
#include "FixedClock.h"
#include "PdfPrintTarget.h"
#include "PumpUntil.h"
#include "ScriptedFileDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::ReportLogs;

// The site of the fixture's logs, its log files in the program's folder,
// and the handlers over fakes. The clock stands at 30 March 2026 14:02 in
// Berlin, the afternoon of the fixture's last day.
class ReportsWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path ends in a slash because names are joined to it directly, as in the copy below.
        state.AppDir = dir.path() + u'/';
        ASSERT_TRUE(QDir(dir.path()).mkdir(u"logs"_s));
        // The files are copied once, here; an event added to `logs` later would not reach the
        // program's folder.
        for (const QString &name : QDir(logs.folder()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(logs.folder() + name, state.AppDir + u"logs/"_s + name));
        site->Controllers[0].Type = 2; // two doors
        site->Controllers[0].Door1Name = u"Front"_s;
        site->Controllers[0].Door2Name = u"Back"_s;
        site->Controllers[1].Type = 1; // one door
        // Index 1 is controller 2, the same place that ReportLogs::access gives the Office door.
        site->Controllers[1].Door1Name = u"Office"_s;
        site->Users[1].Name = u"Ben New"_s;
        // The former name of the user at index 1. It lets a report for Ben New find the accesses
        // that were logged under Ben Old.
        site->BackupUsers[0] = BackupUserStruct{1, u"Ben Old"_s, 0, 0};
        site->Users[2].Name = u"Anna"_s;
        // The dialog is opened with show(), which returns at once, so the key can be sent from the
        // next lines and the result is ready when it is read. The caption is kept for the test to
        // check after the dialog has closed.
        handlers.runPrintDialog = [this](TPrintListForm &dialog) {
            printCaption = dialog.windowTitle();
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            QTest::keyClick(&dialog, Qt::Key_Return); // the dialog's default: Print
            return dialog.result() == QDialog::Accepted;
        };
    }

    // Members are built in this order and destroyed in reverse. The settings file and the PDF lie
    // in `dir`, and `handlers` is given the objects above it, so it has to come after them.
    QTemporaryDir dir;
    ReportLogs logs;
    AppState state;
    std::unique_ptr<SiteData> site = std::make_unique<SiteData>();
    IniFile ini{dir.filePath(u"KVR.INI"_s)};
    AppSettings settings{ini, state};
    test::FakeMessageService messages;
    test::ScriptedFileDialogs dialogs;
    // 12:02 UTC is 14:02 in Berlin, where summer time, two hours ahead of UTC, began the day
    // before.
    test::FixedClock clock{QDateTime(QDate(2026, 3, 30), QTime(12, 2), QTimeZone::utc()),
                           QTimeZone(QByteArrayLiteral("Europe/Berlin"))};
    test::PdfPrintTarget printer{dir.filePath(u"out.pdf"_s)};
    EventListModel live{state};
    ReportsHandlers handlers{ReportsHandlers::Context{nullptr, state, *site, settings, messages, dialogs,
                                                      clock, [this]() -> PrintTarget & { return printer; },
                                                      &live}};
    QString printCaption;
};

// Alt with a button's underlined letter clicks it a moment later, once it
// has shown itself pressed.
void pressMnemonic(QWidget &window, Qt::Key key, QAbstractButton *button)
{
    // The connection is made before the key is sent, so the click cannot be missed.
    bool clicked = false;
    const QMetaObject::Connection c =
        QObject::connect(button, &QAbstractButton::clicked, button, [&clicked] { clicked = true; });
    QTest::keyClick(&window, key, Qt::AltModifier);
    EXPECT_TRUE(test::pumpUntil([&clicked] { return clicked; }, 10000)) << button->text().toStdString();
    // The lambda refers to a local variable, so the connection must end before this function
    // returns. The same button may be clicked again, as the Show button is in
    // AttendanceByKeyboard.
    QObject::disconnect(c);
}

QStringList column(const QTableView *view, int column)
{
    // Reads the texts as displayed, in the order of the model's rows.
    QStringList texts;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        texts.append(view->model()->index(r, column).data().toString());
    return texts;
}

TEST_F(ReportsWindowsTest, OnSiteNowFollowsTheLiveListAndPrintsWithEnter)
{
    // The roles must be stored before the window opens; with none marked the list would be empty.
    ReportLogs::roles().write(settings);
    bool shown = false;
    handlers.onWindowShown = [&](QDialog &dialog) {
        shown = true;
        auto &window = static_cast<TOnSiteNowForm &>(dialog);
        QApplication::setActiveWindow(&window);
        EXPECT_EQ(QApplication::focusWidget(), window.ReportView);
        EXPECT_EQ(column(window.ReportView, 0),
                  (QStringList{u"Anna"_s, u"Eve"_s, u"Finn"_s, u"Hal"_s, u"Ida"_s}));
        EXPECT_EQ(window.StatusLabel->text(), u"5 people on site"_s);

        // Eve leaves by the back door: the collector files the event and the
        // live list takes it.
        const EventStruct leaves = ReportLogs::access(30, 14, 1, u"Eve"_s, ReportLogs::Back);
        // The 60 is the logger's offset, the same as ReportLogs::Dst. The list is read right after
        // this call without running the event loop, so the window has to update within append().
        live.append(leaves, LoggerTime::toDateTime(leaves.Time, clock.zone(), 60));
        EXPECT_EQ(column(window.ReportView, 0), (QStringList{u"Anna"_s, u"Finn"_s, u"Hal"_s, u"Ida"_s}));
        EXPECT_EQ(window.StatusLabel->text(), u"4 people on site"_s);

        // In a hurry: Enter prints, Enter in the print options prints.
        QTest::keyClick(window.ReportView, Qt::Key_Return);
        // The count is raised by the time keyClick returns, because runPrintDialog answers the
        // print options on the spot.
        EXPECT_EQ(printer.prints, 1);

        // Alt+E exports (the print options had the keyboard last).
        QApplication::setActiveWindow(&window);
        // The name is given without an ending; the file is looked for as onsite.csv below, so the
        // export has to add it.
        dialogs.saveAnswer = dir.filePath(u"onsite"_s);
        pressMnemonic(window, Qt::Key_E, window.ExportButton);

        // Midnight passes with the window open: the new day starts with
        // nobody, and its first entry comes in.
        clock.set(QDateTime(QDate(2026, 3, 31), QTime(4, 5), QTimeZone::utc()));
        const EventStruct early = ReportLogs::access(31, 6, 5, u"Zoe"_s, ReportLogs::Front);
        live.append(early, LoggerTime::toDateTime(early.Time, clock.zone(), 60));
        EXPECT_EQ(column(window.ReportView, 0), (QStringList{u"Zoe"_s}));
        // The last eight characters are the time; the date in front of it is left out of the
        // comparison.
        EXPECT_EQ(column(window.ReportView, 1).value(0).right(8), u"06:05:00"_s);
        // Closes the window, which lets the menu handler below return.
        QTest::keyClick(window.ReportView, Qt::Key_Escape);
    };
    handlers.OnSiteNowMenuItemClick();
    ASSERT_TRUE(shown);
    EXPECT_EQ(printCaption, u"Print Report"_s);
    EXPECT_EQ(printer.lastDocName, u"KVR On Site Now"_s);
    // The text of the PDF is checked only where the tool that extracts it is installed.
    if (test::havePdfToText()) {
        const QStringList pages = test::pdfPages(printer.path(), true);
        ASSERT_EQ(pages.size(), 1);
        // The page was printed after Eve left and before midnight, so it shows four people.
        EXPECT_TRUE(pages[0].contains(u"4 people on site - Page 1 of 1"_s)) << pages[0].toStdString();
        EXPECT_TRUE(pages[0].contains(QRegularExpression(u"Name +Since +Door +Controller"_s)));
        // Blanks between columns vary with the layout, and the ".+" stands for the date, so only
        // the order and the contents are fixed.
        EXPECT_TRUE(pages[0].contains(QRegularExpression(u"Finn +.+ 08:00:00 +Front +1"_s)))
            << pages[0].toStdString();
        EXPECT_FALSE(pages[0].contains(u"Eve"_s));
    }
    QFile csv(dir.filePath(u"onsite.csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const test::CsvFile file = test::readCsv(csv.readAll());
    ASSERT_TRUE(file.ok);
    EXPECT_TRUE(file.bom);
    // A heading and the four people present at the export; Zoe came after it.
    ASSERT_EQ(file.records.size(), 5);
    EXPECT_EQ(file.records[4].value(0), u"Ida"_s);
}

TEST_F(ReportsWindowsTest, OnSiteNowWithoutMarkedDoorsSaysWhereToMarkThem)
{
    bool shown = false;
    handlers.onWindowShown = [&](QDialog &dialog) {
        shown = true;
        auto &window = static_cast<TOnSiteNowForm &>(dialog);
        QApplication::setActiveWindow(&window);
        EXPECT_EQ(window.ReportView->model()->rowCount(), 0);
        // No roles were stored in this test, so the empty list needs a text that tells the user
        // what to set up.
        EXPECT_TRUE(window.StatusLabel->text().contains(u"Settings > Door Roles"_s));
        QTest::keyClick(window.ReportView, Qt::Key_Escape);
    };
    handlers.OnSiteNowMenuItemClick();
    EXPECT_TRUE(shown);
}

TEST_F(ReportsWindowsTest, AttendanceByKeyboard)
{
    ReportLogs::roles().write(settings);
    bool shown = false;
    handlers.onWindowShown = [&](QDialog &dialog) {
        shown = true;
        auto &window = static_cast<TAttendanceForm &>(dialog);
        QApplication::setActiveWindow(&window);
        // The month so far, through the entry and exit doors.
        EXPECT_EQ(window.firstDay(), QDate(2026, 3, 1));
        // The last day is today by the fixed clock, and the first day is the first of that month.
        EXPECT_EQ(window.lastDay(), QDate(2026, 3, 30));
        EXPECT_TRUE(window.MarkedDoorsRadio->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), window.StartDatePicker);
        // There is nothing to print until Show has built a table.
        EXPECT_FALSE(window.PrintButton->isEnabled());

        pressMnemonic(window, Qt::Key_W, window.ShowButton);
        const QStringList names = column(window.ReportView, 0);
        EXPECT_EQ(names.count(u"Anna"_s), 4); // three days and the total
        const qsizetype finn = names.indexOf(u"Finn"_s);
        // indexOf gives -1 for a missing name, which must not be used as a row below.
        ASSERT_GE(finn, 0);
        // Column 8 is the Note and column 5, used further down, the Last Door.
        EXPECT_EQ(window.ReportView->model()->index(int(finn), 8).data().toString(), u"single access"_s);
        // Anna and Carl have three days each and the other seven names one each, which makes 13.
        // The rows with totals are not counted.
        EXPECT_EQ(window.StatusLabel->text(), u"9 users, 13 days"_s);

        // All doors: Finn's office door is his last access.
        pressMnemonic(window, Qt::Key_D, window.AllDoorsRadio);
        pressMnemonic(window, Qt::Key_W, window.ShowButton);
        // The row found before still fits: the office door makes Finn's day longer but adds no row
        // above him. Show had to be pressed again for the new choice of doors to take effect.
        EXPECT_EQ(window.ReportView->model()->index(int(finn), 5).data().toString(), u"Office"_s);

        // Only Ben, under both his names: the chosen radio, the list, Space.
        pressMnemonic(window, Qt::Key_H, window.ChosenUsersRadio);
        EXPECT_TRUE(window.ChosenUsersRadio->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), window.UsersList);
        QTest::keyClick(window.UsersList, Qt::Key_Home);
        // Ben New is Users[1] and Anna Users[2], so the first entry follows the site's order and
        // not the alphabet.
        EXPECT_EQ(window.UsersList->currentItem()->text(), u"Ben New"_s);
        QTest::keyClick(window.UsersList, Qt::Key_Space);
        pressMnemonic(window, Qt::Key_W, window.ShowButton);
        // Ticking the one entry brings both names, each with a row for its day and a row for its
        // total.
        EXPECT_EQ(column(window.ReportView, 0),
                  (QStringList{u"Ben New"_s, u"Ben New"_s, u"Ben Old"_s, u"Ben Old"_s}));

        QTest::keyClick(window.ReportView, Qt::Key_P, Qt::ControlModifier);
        // The print options took the activation, so the window needs it back before the next Alt
        // key.
        QApplication::setActiveWindow(&window);
        dialogs.saveAnswer = dir.filePath(u"ben.csv"_s);
        pressMnemonic(window, Qt::Key_C, window.ExportButton);
        QTest::keyClick(window.ReportView, Qt::Key_Escape);
    };
    handlers.AttendanceMenuItemClick();
    ASSERT_TRUE(shown);
    EXPECT_EQ(printer.prints, 1);
    EXPECT_EQ(printer.lastDocName, u"KVR Attendance"_s);
    QFile csv(dir.filePath(u"ben.csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const test::CsvFile file = test::readCsv(csv.readAll());
    ASSERT_TRUE(file.ok);
    // A heading and the four rows of the two names.
    ASSERT_EQ(file.records.size(), 5);
    // Fields 6 and 7 are Span and Hours: Ben New's 28th runs from 09:00 to 12:00.
    EXPECT_EQ(file.records[1].mid(6, 2), (QStringList{u"3:00"_s, u"3.00"_s}));
    EXPECT_EQ(file.records[2].value(1), u"Total"_s);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ReportsWindowsTest, AttendanceRefusesAPeriodBackwardsAndNoTickedUser)
{
    bool shown = false;
    handlers.onWindowShown = [&](QDialog &dialog) {
        shown = true;
        auto &window = static_cast<TAttendanceForm &>(dialog);
        QApplication::setActiveWindow(&window);
        EXPECT_FALSE(window.MarkedDoorsRadio->isEnabled()); // nothing marked
        // The start stays at the first of March, so this end lies a month before it.
        window.EndDatePicker->setDate(QDate(2026, 2, 1));
        pressMnemonic(window, Qt::Key_W, window.ShowButton);
        // After the refusal the keyboard is back in the date field, ready for a correction.
        EXPECT_EQ(QApplication::focusWidget(), window.StartDatePicker);
        // With the period put right, the second message can only come from the list of users.
        window.EndDatePicker->setDate(QDate(2026, 3, 30));
        pressMnemonic(window, Qt::Key_H, window.ChosenUsersRadio);
        pressMnemonic(window, Qt::Key_W, window.ShowButton);
        EXPECT_EQ(window.ReportView->model()->rowCount(), 0);
        QTest::keyClick(&window, Qt::Key_Escape);
    };
    handlers.AttendanceMenuItemClick();
    ASSERT_TRUE(shown);
    // One message for each refused Show, in the order in which they came.
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].text, u"End Date is before Start Date"_s);
    EXPECT_EQ(messages.shown[1].text, u"No user is ticked in the list."_s);
}

TEST_F(ReportsWindowsTest, DoorRolesByKeyboard)
{
    bool shown = false;
    handlers.onWindowShown = [&](QDialog &dialog) {
        shown = true;
        auto &window = static_cast<TDoorRolesForm &>(dialog);
        QApplication::setActiveWindow(&window);
        // Only the doors the site has: two of controller 1, one of controller 2.
        int boxes = 0;
        // RoleBoxes also has places for doors the site lacks; those hold null and are left out of
        // the count.
        for (const QComboBox *box : window.RoleBoxes)
            boxes += box ? 1 : 0;
        EXPECT_EQ(boxes, 3);
        ASSERT_EQ(QApplication::focusWidget(), window.RoleBoxes[0]);
        // Nothing is stored yet, so the box starts at Neither: one step down is Entry, two steps
        // are Exit.
        QTest::keyClick(window.RoleBoxes[0], Qt::Key_Down); // Entry
        QTest::keyClick(&window, Qt::Key_2, Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget(), window.RoleBoxes[1]);
        QTest::keyClick(window.RoleBoxes[1], Qt::Key_Down);
        QTest::keyClick(window.RoleBoxes[1], Qt::Key_Down); // Exit
        // Enter accepts the dialog, which stores the roles and makes editDoorRoles return true.
        QTest::keyClick(window.RoleBoxes[1], Qt::Key_Return);
    };
    ASSERT_TRUE(handlers.editDoorRoles(nullptr));
    ASSERT_TRUE(shown);
    const DoorRoles stored = DoorRoles::read(settings);
    // The office door's box was not touched and stays at Neither, as in the fixture's roles.
    EXPECT_EQ(stored, ReportLogs::roles());

    // Escape keeps what was stored.
    handlers.onWindowShown = [&](QDialog &dialog) {
        auto &window = static_cast<TDoorRolesForm &>(dialog);
        QApplication::setActiveWindow(&window);
        // The box now starts at the stored Entry, so this step changes it to Exit; the change must
        // be gone after Escape.
        QTest::keyClick(window.RoleBoxes[0], Qt::Key_Down);
        QTest::keyClick(window.RoleBoxes[0], Qt::Key_Escape);
    };
    EXPECT_FALSE(handlers.editDoorRoles(nullptr));
    EXPECT_EQ(DoorRoles::read(settings), ReportLogs::roles());
}

} // namespace
} // namespace kvr
