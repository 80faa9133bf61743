/*
 * Lets the operator edit an interval as a number and a unit, and converts it to and from seconds
 * through AutoCheck. The number is checked twice: when the edit loses the focus, through the event
 * filter, and again when the dialog is about to close. Both checks let Cancel through, so a bad
 * number cannot trap the operator in the dialog.
 */
#include "collection/ui/TSetAutoCheckTime.h"

#include "collection/AutoCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

TSetAutoCheckTime::TSetAutoCheckTime(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"SetAutoCheckTime"_s);
    setWindowTitle(u"Set Auto Check Time"_s);

    auto *label = new QLabel(u"Check for new events every"_s, this);
    AutoCheckTimeEdit = new QLineEdit(this);
    AutoCheckTimeEdit->setObjectName(u"AutoCheckTimeEdit"_s);
    // Digits only (erasing is always allowed); the range is checked on leaving.
    AutoCheckTimeEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), AutoCheckTimeEdit));
    AutoCheckTimeEdit->setMaximumWidth(50);
    // Sends the edit's events through eventFilter(), which is how the dialog learns that the focus
    // has left it.
    AutoCheckTimeEdit->installEventFilter(this);
    label->setBuddy(AutoCheckTimeEdit);

    auto *upDown = new QWidget(this);
    upDown->setObjectName(u"AutoCheckTimeUpDown"_s);
    UpButton = new QToolButton(upDown);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(upDown);
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {UpButton, DownButton}) {
        // Clicking an arrow leaves the focus in the edit, so stepping does not set off the exit
        // check.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 11);
    }
    auto *upDownLayout = new QVBoxLayout(upDown);
    upDownLayout->setContentsMargins(0, 0, 0, 0);
    upDownLayout->setSpacing(0);
    upDownLayout->addWidget(UpButton);
    upDownLayout->addWidget(DownButton);
    connect(UpButton, &QToolButton::clicked, this, [this] { stepUpDown(1); });
    connect(DownButton, &QToolButton::clicked, this, [this] { stepUpDown(-1); });

    AutoCheckUnits = new QComboBox(this);
    AutoCheckUnits->setObjectName(u"AutoCheckUnits"_s);
    // The order matters: setSeconds() and seconds() take index 1 to mean minutes.
    AutoCheckUnits->addItems({u"secs"_s, u"mins"_s});

    OKButton = new QPushButton(u"&OK"_s, this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(u"&Cancel"_s, this);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(AutoCheckTimeEdit);
    row->addWidget(upDown);
    row->addWidget(AutoCheckUnits);
    row->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addLayout(buttons);

    // Fills in a valid value for callers that set none; it has to come after the edit and the unit
    // box exist.
    setSeconds(5);
}

void TSetAutoCheckTime::setSeconds(int seconds)
{
    const AutoCheckInterval interval = AutoCheck::intervalFromSeconds(seconds);
    AutoCheckTimeEdit->setText(QString::number(interval.value));
    AutoCheckUnits->setCurrentIndex(interval.minutes ? 1 : 0);
}

int TSetAutoCheckTime::seconds() const
{
    return AutoCheck::secondsFromEdit(AutoCheckTimeEdit->text(), AutoCheckUnits->currentIndex() == 1);
}

void TSetAutoCheckTime::stepUpDown(int step)
{
    bool ok = false;
    int value = AutoCheckTimeEdit->text().toInt(&ok);
    if (!ok)
        value = AutoCheck::MinValue - step; // an empty edit steps to the nearest end
    // At 60 the up arrow gives 61, which is cut back to 60. With unreadable text the step taken
    // off above is added again here, so either arrow gives MinValue.
    value = qBound(AutoCheck::MinValue, value + step, AutoCheck::MaxValue);
    AutoCheckTimeEdit->setText(QString::number(value));
}

bool TSetAutoCheckTime::AutoCheckTimeEditExit(QWidget *next)
{
    if (next == CancelButton || AutoCheck::isAcceptableEditText(AutoCheckTimeEdit->text()))
        return false;
    // Not from inside the focus change itself.
    QTimer::singleShot(0, AutoCheckTimeEdit, [edit = AutoCheckTimeEdit] { edit->setFocus(); });
    return true;
}

void TSetAutoCheckTime::done(int result)
{
    // Enter clicks the default button without moving the focus, so the exit check may not have
    // run. Returning without the base call keeps the dialog open.
    if (result != QDialog::Rejected && !AutoCheck::isAcceptableEditText(AutoCheckTimeEdit->text())) {
        AutoCheckTimeEdit->setFocus();
        return;
    }
    QDialog::done(result);
}

bool TSetAutoCheckTime::eventFilter(QObject *watched, QEvent *event)
{
    // By the time the edit hears of losing the focus, the new focus widget
    // is already set.
    if (watched == AutoCheckTimeEdit && event->type() == QEvent::FocusOut && isVisible())
        AutoCheckTimeEditExit(QApplication::focusWidget());
    return QDialog::eventFilter(watched, event);
}

void TSetAutoCheckTime::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *owner = parentWidget()) {
        // The dialog has its size by now, which the centring needs. An owner 800 wide at left -900
        // and a dialog 300 wide give -900 + 250 = -650, which becomes 0.
        const QRect m = owner->window()->frameGeometry();
        move(qMax(0, m.left() + (m.width() - width()) / 2), qMax(0, m.top() + (m.height() - height()) / 2));
    }
}

} // namespace kvr
