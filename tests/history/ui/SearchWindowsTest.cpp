/*
 * Drives the search windows as an operator would and checks what they show, what they hand back
 * and what they leave in the shared AppState. The fixture fills that state and a small site, the
 * filter dialog reads both, and its result selects the log records that reach the events window.
 * Early tests build one form at a time; the log test runs the whole path through SearchHandlers,
 * from day files on disk to rows on screen. Modal dialogs block their caller, so that test queues
 * the operator's input before it calls the handler.
 */
#include "history/ui/SearchHandlers.h"
#include "history/ui/TDisplayEventsForm.h"
#include "history/ui/TEventsListForm.h"
#include "history/ui/TSearchingForm.h"

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "history/FoundEventsModel.h"
#include "site/SiteData.h"

#include "../SearchTestLogs.h"
#include "ScriptedFileDialogs.h"
#include "events/DayFileRecord.h"
#include "support/FakeMessageService.h"
#include "support/FakeShell.h"
#include "support/FixedClock.h"
#include "support/FocusWalk.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

class SearchWindowsTest : public ::testing::Test {
protected:
    SearchWindowsTest()
    {
        // The door boxes come in pairs per controller, so type 2 here enables indexes 0 and 1, and
        // type 1 on the next controller enables index 2 only. Index 3 has a name all the same,
        // which proves that the type decides and not the text.
        site.Controllers[0].Type = 2;
        site.Controllers[0].Door1Name = u"Front"_s;
        site.Controllers[0].Door2Name = u"Back & Yard"_s;
        site.Controllers[1].Type = 1;
        site.Controllers[1].Door1Name = u"Store"_s;
        site.Controllers[1].Door2Name = u"unused"_s;
        // These two moments prefill the date and time pickers. The filter test reads them back,
        // and the refusal test moves the end in relation to 2 May 08:15.
        state.SearchFrom = QDateTime(QDate(2024, 5, 2), QTime(8, 15));
        state.SearchTo = QDateTime(QDate(2024, 5, 3), QTime(17, 45));
        // The values alternate so that a check box wired to its neighbour's entry shows up as a
        // wrong state.
        state.EventFilterKinds = {true, false, true, false, true, false};
        state.EventFilterName = u"Anna"_s;
    }
    AppState state;
    SiteData site;
    test::FakeMessageService messages;
};

TEST_F(SearchWindowsTest, FilterDialogInBothModes)
{
    TDisplayEventsForm all(EventFilter::Mode::All, state, site, messages);
    EXPECT_EQ(all.windowTitle(), u"Display All Events"_s);
    // A child widget reports itself invisible until its window is shown, so the checks for hidden
    // boxes would pass without meaning if they ran before this call.
    all.show();
    EXPECT_FALSE(all.Name->isVisible());
    EXPECT_FALSE(all.DoorsGroupBox->isVisible());
    EXPECT_FALSE(all.OtherEventsGroupBox->isVisible());
    EXPECT_EQ(all.StartDatePicker->date(), QDate(2024, 5, 2));
    EXPECT_EQ(all.StartTime->time(), QTime(8, 15));
    EXPECT_EQ(all.EndTime->time(), QTime(17, 45));
    // Some platforms give a test window no focus, so a null focus widget is accepted. The ancestor
    // check covers an editor inside the date picker that holds the focus in its place.
    EXPECT_EQ(QApplication::focusWidget() == nullptr || all.StartDatePicker->hasFocus() ||
                  all.StartDatePicker->isAncestorOf(QApplication::focusWidget()),
              true);
    const EventFilter allFilter = all.filter();
    EXPECT_EQ(allFilter.mode, EventFilter::Mode::All);
    // The entries not listed are value-initialised to false, so this means doors 0 to 2 on and
    // doors 3 to 15 off.
    const std::array<bool, 16> doors{true, true, true, false};
    EXPECT_EQ(allFilter.doors, doors) << "hidden boxes still count";
    // The state has three kinds switched off, yet mode All reports all six: the remembered choice
    // must not narrow this search.
    EXPECT_EQ(allFilter.categories, (std::array<bool, 6>{true, true, true, true, true, true}));

    TDisplayEventsForm selected(EventFilter::Mode::Selected, state, site, messages);
    EXPECT_EQ(selected.windowTitle(), u"Display Selected Events"_s);
    selected.show();
    EXPECT_TRUE(selected.Name->isVisible());
    EXPECT_EQ(selected.Name->text(), u"Anna"_s);
    // Qt takes a single ampersand in a check box label as a shortcut mark and does not draw it.
    // The door name therefore has its ampersand doubled to appear as typed.
    EXPECT_EQ(selected.DoorCheckBoxes[1]->text(), u"Back && Yard"_s);
    // The object name counts from one, the array from zero: index 1 is controller 1, door 2.
    EXPECT_EQ(selected.DoorCheckBoxes[1]->objectName(), u"Cont1Door2CheckBox"_s);
    EXPECT_TRUE(selected.DoorCheckBoxes[2]->isEnabled());
    EXPECT_FALSE(selected.DoorCheckBoxes[3]->isEnabled()) << "door 2 of a one-door controller";
    EXPECT_FALSE(selected.DoorCheckBoxes[3]->isChecked());
    EXPECT_FALSE(selected.DoorCheckBoxes[15]->isEnabled());
    EXPECT_TRUE(selected.EgressCheckBox->isChecked());
    EXPECT_FALSE(selected.InvalidCodesCheckBox->isChecked());
    EXPECT_TRUE(selected.SoftwareCheckBox->isChecked());
    EXPECT_FALSE(selected.ProgrammingCheckBox->isChecked());
    // Changes made after the dialog was built must reach the filter, so filter() has to read the
    // widgets when it is called. The blanks around the x show that the name is passed on
    // untrimmed.
    selected.DoorCheckBoxes[0]->setChecked(false);
    selected.Name->setText(u" x "_s);
    const EventFilter f = selected.filter();
    EXPECT_EQ(f.categories, state.EventFilterKinds);
    EXPECT_FALSE(f.doors[0]);
    EXPECT_TRUE(f.doors[1]);
    EXPECT_EQ(f.name(), u" x "_s);
}

TEST_F(SearchWindowsTest, TheFilterDialogIsWalkedFromTheKeyboardBothWaysWithoutSilentStops)
{
    TDisplayEventsForm dialog(EventFilter::Mode::Selected, state, site, messages);
    dialog.show();
    // Without an active window there is no focus widget, and the walk would have no place to
    // start.
    QApplication::setActiveWindow(&dialog);
    QWidget *start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr);
    const QList<QWidget *> forward = test::focusWalk(start, true);
    EXPECT_EQ(test::silentStops(forward), "");
    EXPECT_TRUE(forward.contains(dialog.OkButton));
    // The comparison includes the order, so a widget that can be reached in one direction only, or
    // at another position, fails here.
    EXPECT_EQ(test::focusWalk(start, false), QList<QWidget *>(forward.rbegin(), forward.rend()));
}

TEST_F(SearchWindowsTest, FilterDialogRefusesAnEndBeforeTheStart)
{
    TDisplayEventsForm dialog(EventFilter::Mode::Selected, state, site, messages);
    dialog.show();
    // Only the date is wrong at this point: the end time of 17:45 is still later than the start
    // time of 08:15. The message must therefore come from comparing the dates.
    dialog.EndDatePicker->setDate(QDate(2024, 5, 1));
    dialog.OkButton->click();
    // This has to be an ASSERT, because the next lines index into the list and would read past its
    // end if no message had come.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"End Date is before Start Date"_s);
    EXPECT_EQ(messages.shown[0].title, u"Error"_s);
    EXPECT_TRUE(dialog.isVisible());

    // With both dates on 2 May the times decide, and 08:14 is one minute too early. The count of
    // two also shows that the date message is not repeated.
    dialog.EndDatePicker->setDate(QDate(2024, 5, 2));
    dialog.EndTime->setTime(QTime(8, 14));
    dialog.OkButton->click();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].text, u"End Time is before Start Time"_s);
    EXPECT_TRUE(dialog.isVisible());

    dialog.EndTime->setTime(QTime(8, 15)); // one minute, start and end equal
    dialog.OkButton->click();
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.to(), QDateTime(QDate(2024, 5, 2), QTime(8, 15)));
}

TEST_F(SearchWindowsTest, EventsWindowCountsAndCommands)
{
    // Only a count of one takes the singular; zero is plural.
    EXPECT_EQ(TEventsListForm::statusText(0), u"0 Matching Events Found"_s);
    EXPECT_EQ(TEventsListForm::statusText(1), u"1 Matching Event Found"_s);
    EXPECT_EQ(TEventsListForm::statusText(730000), u"730000 Matching Events Found"_s);

    // The model is declared before its window here and below, so the window is destroyed first and
    // does not outlive the model it shows.
    FoundEventsModel empty(state, FoundEvents{});
    TEventsListForm none(state, empty);
    EXPECT_EQ(none.EventsStatusBar->currentMessage(), u"0 Matching Events Found"_s);
    EXPECT_FALSE(none.SaveMenuItem->isEnabled());
    EXPECT_FALSE(none.PrintEventsMenuItem->isEnabled());
    EXPECT_FALSE(none.PrinterSetupMenuItem->isEnabled());

    // A stored column width of 0 means that none was saved: column 0 falls back to 150, while
    // column 1 keeps its 111.
    state.EventsWindow = {800, 300};
    state.EventsColumns = {0, 111, 0, 0, 0};
    FoundEvents events;
    // Three default rows are enough, since only the row count matters for the commands and the
    // current row.
    events.rows.resize(3);
    FoundEventsModel model(state, std::move(events));
    TEventsListForm window(state, model);
    EXPECT_EQ(window.size(), QSize(800, 300));
    EXPECT_EQ(window.EventsListView->columnWidth(0), 150);
    EXPECT_EQ(window.EventsListView->columnWidth(1), 111);
    EXPECT_TRUE(window.SaveMenuItem->isEnabled());
    EXPECT_EQ(window.SaveMenuItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(window.EventsListView->currentIndex().row(), 0);
    window.show();
    window.resize(900, 400);
    window.EventsListView->setColumnWidth(4, 77);
    // Closing is what writes the layout back, so the state can be checked only after this. The
    // size and column 4 were changed beforehand to differ from the stored values.
    window.CloseMenuItem->trigger();
    EXPECT_EQ(state.EventsWindow.Width, 900);
    EXPECT_EQ(state.EventsWindow.Height, 400);
    EXPECT_EQ(state.EventsColumns[4], 77);
}

TEST_F(SearchWindowsTest, AllEventsFromTheLogsToTheWindowAndBack)
{
    test::SearchTestLogs logs;
    state.AppDir = logs.folder();
    QDir().mkpath(logs.folder() + u"logs"_s);
    // Appends one encoded record to the file its event belongs in, so events can share a file. A
    // failed ASSERT leaves only this lambda, not the test, and the lambda must return void for it
    // to compile.
    const auto add = [&](const EventStruct &e) {
        QFile f(logs.folder() + u"logs/"_s + logs.fileOf(e));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write(DayFileRecord::encode(e));
    };
    // The 09:00 event is written before the 08:30 one, so the expected list proves that the result
    // is put in time order. The event of 4 May lies past the end of the search, 3 May 17:45, and
    // must stay out.
    add(test::SearchTestLogs::event(test::SearchTestLogs::stamp(2024, 5, 2, 9, 0), 1, u"Anna"_s));
    add(test::SearchTestLogs::event(test::SearchTestLogs::stamp(2024, 5, 2, 8, 30), 12, u"Invalid"_s, 1));
    add(test::SearchTestLogs::event(test::SearchTestLogs::stamp(2024, 5, 4, 8, 30), 1, u"later"_s));

    test::FakeShell shell;
    test::ScriptedFileDialogs dialogs;
    test::FixedClock clock(QDateTime::currentDateTimeUtc(), logs.zone());
    SearchHandlers handlers({nullptr, shell, state, site, nullptr, messages, dialogs, clock});

    QStringList seen;
    // Runs for each events window the handlers open. It notes the status text first and then
    // column 1 of each row, which is the layout of the expected lists below, and closes the window
    // again.
    handlers.onWindowShown = [&](TEventsListForm &window) {
        seen.append(window.EventsStatusBar->currentMessage());
        const QAbstractItemModel *model = window.EventsListView->model();
        for (int r = 0; r < model->rowCount(); ++r)
            seen.append(model->index(r, 1).data().toString());
        EXPECT_FALSE(window.PrintEventsMenuItem->isVisible()) << "no printing hooked in";
        window.CloseMenuItem->trigger();
    };
    // The menu handler blocks in the modal dialog, so the input is queued first. The timer fires
    // from the dialog's own event loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TDisplayEventsForm *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Name->setText(u"Anna"_s);
        dialog->OkButton->click();
    });
    handlers.AllEventsMenuItemClick();
    EXPECT_EQ(seen, (QStringList{u"2 Matching Events Found"_s, u"Invalid"_s, u"Anna"_s}));
    EXPECT_TRUE(shell.timerEnabled) << "the events timer is put back";
    // Zero means that each step into the busy state was matched by a step out of it.
    EXPECT_EQ(shell.busyDepth, 0);
    EXPECT_EQ(state.EventFilterName, u"Anna"_s) << "mode all keeps the remembered name";

    // Selected, with the name: the access event of another name goes, the
    // invalid code stays.
    seen.clear();
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TDisplayEventsForm *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Name->setText(u"nobody"_s);
        // The remembered kinds have invalid codes switched off, so without this tick the "Invalid"
        // record would be dropped as well and nothing would be found.
        dialog->InvalidCodesCheckBox->setChecked(true);
        dialog->OkButton->click();
    });
    handlers.SelectedEventsMenuItemClick();
    EXPECT_EQ(seen, (QStringList{u"1 Matching Event Found"_s, u"Invalid"_s}));
    // Unlike mode All, an accepted Selected search stores the name and kinds for the next time.
    EXPECT_EQ(state.EventFilterName, u"nobody"_s);
    EXPECT_TRUE(state.EventFilterKinds[EventFilter::InvalidCodes]);
    EXPECT_EQ(state.SearchFrom, QDateTime(QDate(2024, 5, 2), QTime(8, 15)));

    // A period opened from the collector's notice: everything in it, at
    // every door (the controller of "later" is one the site does not offer).
    seen.clear();
    add(test::SearchTestLogs::event(test::SearchTestLogs::stamp(2024, 5, 4, 8, 31), 1, u"far door"_s, 7));
    // No input is queued because this call opens no filter dialog. The state still holds the name
    // "nobody", which would remove both events if the remembered filter were applied.
    handlers.ShowPeriod(QDateTime(QDate(2024, 5, 4), QTime(8, 0)), QDateTime(QDate(2024, 5, 4), QTime(9, 0)));
    EXPECT_EQ(seen, (QStringList{u"2 Matching Events Found"_s, u"later"_s, u"far door"_s}));
}

TEST_F(SearchWindowsTest, SplashStopsOnEscape)
{
    TSearchingForm splash;
    splash.show();
    splash.setProgress(3, 10);
    // The bar holds the raw count, 3 of 10, and not a percentage.
    EXPECT_EQ(splash.ProgressBar->value(), 3);
    // Escape hides an ordinary QDialog. Here it may only raise the cancelled flag, which the
    // running search has to read before it closes the window itself.
    QTest::keyClick(&splash, Qt::Key_Escape);
    EXPECT_TRUE(splash.cancelled());
    EXPECT_TRUE(splash.isVisible()) << "the search closes it";
}

} // namespace
} // namespace kvr
