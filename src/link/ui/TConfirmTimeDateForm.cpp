/*
 * Asks a modal question beside a clock that keeps running until the answer comes. ask() builds the
 * dialog on the stack, presets the daylight box and turns the answer into an optional value. The
 * constructor fills the time label once and then starts a timer, and both ways go through
 * Timer1Timer() and clockText(), so the format stays the same.
 */
#include "link/ui/TConfirmTimeDateForm.h"

#include "common/Clock.h"
#include "common/ui/DialogPlacement.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

TConfirmTimeDateForm::TConfirmTimeDateForm(const Clock &clock, QWidget *parent)
    : QDialog(parent), Label1(new QLabel(u"Set Time & Date on KVR1 to"_s, this)), Label2(new QLabel(this)),
      SendDLSCheckBox(new QCheckBox(u"Send Daylight Savings Info"_s, this)),
      YesButton(new QPushButton(u"&Yes"_s, this)), NoButton(new QPushButton(u"&No"_s, this)),
      Timer1(new QTimer(this)), m_clock(clock)
{
    setWindowTitle(u"Set Time & Date"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    Label1->setObjectName(u"Label1"_s);
    Label2->setObjectName(u"Label2"_s);
    SendDLSCheckBox->setObjectName(u"SendDLSCheckBox"_s);
    YesButton->setObjectName(u"YesButton"_s);
    NoButton->setObjectName(u"NoButton"_s);
    Timer1->setObjectName(u"Timer1"_s);

    QFont bigger = Label2->font();
    bigger.setBold(true);
    Label2->setFont(bigger);
    Label1->setAlignment(Qt::AlignCenter);
    Label2->setAlignment(Qt::AlignCenter);

    YesButton->setDefault(true);
    connect(YesButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(NoButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(YesButton);
    buttons->addWidget(NoButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(SendDLSCheckBox, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TConfirmTimeDateForm::Timer1Timer);
    // Called once by hand so that the label has its text before the first tick, 100 ms later. The
    // short interval keeps the shown second from lagging visibly behind the clock.
    Timer1Timer();
    Timer1->start();
}

QString TConfirmTimeDateForm::clockText(const QDateTime &local, const QLocale &locale)
{
    // With a format such as "H:mm:ss t", removing the zone leaves a trailing blank, which
    // trimmed() drops; a zone in the middle would leave two blanks, which become one.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The long format may carry the zone; the dialog shows wall-clock time only.
    timeFormat.remove(u't').replace(u"  "_s, u" "_s);
    return locale.toString(local.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(local.time(), timeFormat.trimmed());
}

void TConfirmTimeDateForm::Timer1Timer()
{
    // clockText() formats the time as it is given, so the change to the clock's zone has to come
    // first.
    Label2->setText(clockText(m_clock.now().toTimeZone(m_clock.zone()), QLocale::system()));
}

void TConfirmTimeDateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOverOwner(this, parentWidget());
}

// No, Escape and closing the window all end as not accepted and give no value. That differs from
// false, which means Yes with the daylight box cleared.
std::optional<bool> TConfirmTimeDateForm::ask(QWidget *parent, const Clock &clock, bool sendDaylightInfo)
{
    TConfirmTimeDateForm form(clock, parent);
    form.SendDLSCheckBox->setChecked(sendDaylightInfo);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.SendDLSCheckBox->isChecked();
}

} // namespace kvr
