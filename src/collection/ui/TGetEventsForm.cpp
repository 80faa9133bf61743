/*
 * Asks for a date and a time of day and returns them as one moment, or nothing if the operator
 * backs out. The constructor builds the whole form, ask() runs it modally, and start() reads the
 * editors after Ok.
 */
#include "collection/ui/TGetEventsForm.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

TGetEventsForm::TGetEventsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"GetEventsForm"_s);
    setWindowTitle(u"Get Events From"_s);

    // The logger's calendar starts in 2015 and keeps a two-digit year.
    StartDatePicker = new QDateEdit(QDate(2015, 1, 1), this);
    StartDatePicker->setObjectName(u"StartDatePicker"_s);
    StartDatePicker->setDateRange(QDate(2015, 1, 1), QDate(2099, 12, 31));
    StartDatePicker->setCalendarPopup(true);
    // Midnight on the first allowed day is preset, so Ok without any change asks for the longest
    // possible span.
    StartTime = new QTimeEdit(QTime(0, 0), this);
    StartTime->setObjectName(u"StartTime"_s);
    StartTime->setDisplayFormat(u"HH:mm"_s);

    auto *dateLabel = new QLabel(u"&Start Date"_s, this);
    dateLabel->setBuddy(StartDatePicker);
    auto *timeLabel = new QLabel(u"Start &Time"_s, this);
    timeLabel->setBuddy(StartTime);

    OkButton = new QPushButton(u"&Ok"_s, this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(u"&Cancel"_s, this);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(dateLabel, StartDatePicker);
    form->addRow(timeLabel, StartTime);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

QDateTime TGetEventsForm::start() const
{
    const QTime t = StartTime->time();
    // Rebuilt from hour and minute because the editor shows no seconds: 14:35:20 would give
    // 14:35:00.
    return QDateTime(StartDatePicker->date(), QTime(t.hour(), t.minute()));
}

std::optional<QDateTime> TGetEventsForm::ask(QWidget *parent)
{
    // The dialog lives on the stack, so its editors must be read before this method returns.
    TGetEventsForm dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.start();
}

void TGetEventsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *owner = parentWidget()) {
        // Centres on the owner's top-level window, frame included. An owner 1000 wide at left 100
        // puts a dialog 300 wide at 100 + 350 = 450; a negative result becomes 0, so the dialog
        // does not start left of or above the origin.
        const QRect m = owner->window()->frameGeometry();
        move(qMax(0, m.left() + (m.width() - width()) / 2), qMax(0, m.top() + (m.height() - height()) / 2));
    }
}

} // namespace kvr
