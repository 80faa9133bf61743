/*
 * Drives two dialogs, one that confirms a clock time and one that picks events, and checks their
 * captions, defaults and answers. A form is either built directly and inspected, or run through
 * its blocking ask() while a callback queued beforehand works its boxes and buttons. FixedClock
 * supplies the time, so the clock moves only when a test sets it.
 */
#include "FixedClock.h"
#include "link/ui/TConfirmTimeDateForm.h"
#include "link/ui/TLoggedEventsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace kvr;
using namespace kvr::test;

namespace {

// Acts on the modal dialog once it is up.
template <typename Form> void whenShown(const std::function<void(Form *)> &act)
{
    // ask() does not return until its dialog closes, so this has to be queued before ask() is
    // called. The zero timer then fires inside the dialog's own event loop. The callback is
    // captured by value because whenShown() has returned by that time.
    QTimer::singleShot(0, qApp, [act] {
        auto *form = qobject_cast<Form *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        act(form);
    });
}

TEST(TConfirmTimeDateForm, ShowsTheRunningClock)
{
    // Berlin is one hour ahead of UTC on 5 March, so 13:07:09 UTC has to appear as 14:07:09.
    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), QTimeZone::utc()),
                     QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    TConfirmTimeDateForm form(clock);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Set Time & Date"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Set Time & Date on KVR1 to"));
    EXPECT_EQ(form.SendDLSCheckBox->text(), QStringLiteral("Send Daylight Savings Info"));
    EXPECT_TRUE(form.YesButton->isDefault());
    EXPECT_EQ(form.Timer1->interval(), 100);
    EXPECT_TRUE(form.Timer1->isActive());
    const QString first = form.Label2->text();
    EXPECT_TRUE(first.contains(QStringLiteral("14"))) << first.toStdString(); // Berlin wall clock

    clock.set(clock.now().addSecs(1));
    // The slot is called by hand, which spares the test a wait for the 100 ms timer. One second is
    // enough to change the text.
    form.Timer1Timer();
    EXPECT_NE(form.Label2->text(), first);

    const QLocale c(QLocale::C);
    EXPECT_FALSE(TConfirmTimeDateForm::clockText(clock.now(), c).contains(QStringLiteral("UTC")));
}

TEST(TConfirmTimeDateForm, AnswersWithTheBox)
{
    FixedClock clock(QDateTime::currentDateTimeUtc(), QTimeZone::utc());
    whenShown<TConfirmTimeDateForm>([](TConfirmTimeDateForm *form) {
        EXPECT_TRUE(form->SendDLSCheckBox->isChecked());
        form->SendDLSCheckBox->setChecked(false);
        form->YesButton->click();
    });
    // The answer has three outcomes: Yes with the box ticked, Yes with it cleared, and No. The
    // optional keeps a cleared box (false) apart from No (nullopt).
    EXPECT_EQ(TConfirmTimeDateForm::ask(nullptr, clock, true), std::optional<bool>(false));

    whenShown<TConfirmTimeDateForm>([](TConfirmTimeDateForm *form) { form->NoButton->click(); });
    EXPECT_EQ(TConfirmTimeDateForm::ask(nullptr, clock, false), std::nullopt);
}

TEST(TLoggedEventsForm, BoxesFollowTheFlags)
{
    TLoggedEventsForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Events to be Logged"));
    EXPECT_EQ(form.EgressCheckBox->text(), QStringLiteral("&Egress"));
    EXPECT_EQ(form.DOTLCheckBox->text(), QStringLiteral("&Door Open Too Long (DOTL)"));
    EXPECT_TRUE(form.OkButton->isDefault());

    LoggedEventMask::Flags flags{true, false, true, false, true};
    whenShown<TLoggedEventsForm>([](TLoggedEventsForm *dialog) {
        EXPECT_FALSE(dialog->DoorForcedCheckBox->isChecked());
        EXPECT_TRUE(dialog->InvalidCodeCheckBox->isChecked());
        dialog->InvalidCodeCheckBox->setChecked(false);
        dialog->OkButton->click();
    });
    EXPECT_TRUE(TLoggedEventsForm::ask(nullptr, flags));
    // Flags go in and come out through the same variable. OK writes the boxes back, so only the
    // fifth flag, the box that was cleared, differs.
    EXPECT_EQ(flags, (LoggedEventMask::Flags{true, false, true, false, false}));

    whenShown<TLoggedEventsForm>([](TLoggedEventsForm *dialog) {
        dialog->N1MinuteLockoutCheckBox->setChecked(false);
        dialog->CancelButton->click();
    });
    EXPECT_FALSE(TLoggedEventsForm::ask(nullptr, flags));
    // Cancel must leave the caller's flags as they were, even after a box was touched.
    EXPECT_EQ(flags, (LoggedEventMask::Flags{true, false, true, false, false}));
}

} // namespace
