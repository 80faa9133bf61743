/*
 * Drives the auto check interval dialog and the start date dialog through their widgets. The
 * interval goes in and out in seconds but is edited as a number from 1 to 60 with a unit, so the
 * tests follow it through display, typing, stepping and closing. The start date dialog is checked
 * for its limits and for the time it returns.
 */
#include "collection/ui/TGetEventsForm.h"
#include "collection/ui/TSetAutoCheckTime.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kvr;

namespace {

// 90 seconds show as 1 minute and so come back as 60: confirming an untouched dialog can change
// the interval.
TEST(AutoCheckDialog, ShowsTheStoredSecondsInTheirUnit)
{
    const struct {
        int seconds;
        const char *text;
        const char *unit;
        int confirmed;
    } cases[] = {
        {5, "5", "secs", 5}, {59, "59", "secs", 59}, {90, "1", "mins", 60}, {3600, "60", "mins", 3600}};
    for (const auto &c : cases) {
        TSetAutoCheckTime dialog;
        dialog.setSeconds(c.seconds);
        EXPECT_EQ(dialog.AutoCheckTimeEdit->text().toStdString(), c.text);
        EXPECT_EQ(dialog.AutoCheckUnits->currentText().toStdString(), c.unit);
        EXPECT_EQ(dialog.seconds(), c.confirmed);
    }
}

TEST(AutoCheckDialog, EditTakesDigitsOnly)
{
    TSetAutoCheckTime dialog;
    dialog.AutoCheckTimeEdit->clear();
    QTest::keyClicks(dialog.AutoCheckTimeEdit, QStringLiteral("1a-2 "));
    EXPECT_EQ(dialog.AutoCheckTimeEdit->text(), QStringLiteral("12"));
    QTest::keyClick(dialog.AutoCheckTimeEdit, Qt::Key_Backspace);
    EXPECT_EQ(dialog.AutoCheckTimeEdit->text(), QStringLiteral("1"));
    // Index 1 is minutes, so the remaining 1 counts as 60 seconds.
    dialog.AutoCheckUnits->setCurrentIndex(1);
    EXPECT_EQ(dialog.seconds(), 60);
}

// AutoCheckTimeEditExit is given the button being turned to and returns true when the value must
// hold the user back. Cancel is let through, so a bad value cannot keep the dialog open for good.
TEST(AutoCheckDialog, RefusesToCloseWithAValueOutsideTheRangeUnlessCancelled)
{
    for (const char *text : {"0", "61", ""}) {
        TSetAutoCheckTime dialog;
        dialog.show();
        dialog.AutoCheckTimeEdit->setText(QString::fromLatin1(text));
        dialog.OKButton->click();
        EXPECT_TRUE(dialog.isVisible()) << text;
        EXPECT_TRUE(dialog.AutoCheckTimeEditExit(dialog.OKButton)) << text;
        EXPECT_FALSE(dialog.AutoCheckTimeEditExit(dialog.CancelButton)) << text;
        dialog.CancelButton->click();
        EXPECT_FALSE(dialog.isVisible()) << text;
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }

    TSetAutoCheckTime dialog;
    dialog.show();
    dialog.AutoCheckTimeEdit->setText(QStringLiteral("60"));
    EXPECT_FALSE(dialog.AutoCheckTimeEditExit(dialog.OKButton));
    dialog.OKButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A step ends within 1 to 60 wherever it starts: 75 down gives 60, not 74, and an empty edit gives
// 1 in both directions.
TEST(AutoCheckDialog, UpDownStaysWithinOneToSixty)
{
    const struct {
        const char *text;
        int step;
        const char *after;
    } cases[] = {{"5", 1, "6"},    {"60", 1, "60"}, {"1", -1, "1"},
                 {"75", -1, "60"}, {"", 1, "1"},    {"", -1, "1"}};
    for (const auto &c : cases) {
        TSetAutoCheckTime dialog;
        dialog.AutoCheckTimeEdit->setText(QString::fromLatin1(c.text));
        (c.step > 0 ? dialog.UpButton : dialog.DownButton)->click();
        EXPECT_EQ(dialog.AutoCheckTimeEdit->text().toStdString(), c.after) << c.text << " " << c.step;
    }
}

// The start is returned to the minute, as it is displayed: 8:05:30 becomes 8:05.
TEST(GetEventsDialog, OffersDatesOfTheLoggersCalendar)
{
    TGetEventsForm dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Get Events From"));
    EXPECT_EQ(dialog.StartDatePicker->minimumDate(), QDate(2015, 1, 1));
    EXPECT_EQ(dialog.StartDatePicker->maximumDate(), QDate(2099, 12, 31));
    EXPECT_EQ(dialog.StartTime->displayFormat(), QStringLiteral("HH:mm"));
    EXPECT_EQ(dialog.start(), QDateTime(QDate(2015, 1, 1), QTime(0, 0)));
    EXPECT_TRUE(dialog.OkButton->isDefault());

    dialog.StartDatePicker->setDate(QDate(2030, 6, 9));
    dialog.StartTime->setTime(QTime(8, 5, 30));
    EXPECT_EQ(dialog.start(), QDateTime(QDate(2030, 6, 9), QTime(8, 5)));
}

} // namespace
