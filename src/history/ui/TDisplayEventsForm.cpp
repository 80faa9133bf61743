/*
 * Lets the operator enter a period and, in selected mode, also doors, event categories and a name.
 * The constructor builds the same widgets for both modes and hides what all mode does not offer,
 * so filter() can read the door boxes in either mode. The starting values come from AppState,
 * which is read and not written here: whoever opens the dialog takes the result from from(), to()
 * and filter() after it was accepted. Ok passes through OkButtonClick(), which keeps the dialog
 * open while the period runs backwards.
 */
#include "history/ui/TDisplayEventsForm.h"

#include "common/AppState.h"
#include "common/MessageService.h"
#include "site/SiteData.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

QDateEdit *makeDatePicker(QWidget *parent, const QString &name, QDate date)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(name);
    // The logger's calendar starts in 2015 and keeps a two-digit year.
    picker->setDateRange(QDate(2015, 1, 1), QDate(2099, 12, 31));
    picker->setCalendarPopup(true);
    // A date outside the range is brought to the nearer bound: 2012-05-01 shows as 2015-01-01. An
    // invalid date is ignored by the picker.
    picker->setDate(date);
    return picker;
}

QTimeEdit *makeTimeEdit(QWidget *parent, const QString &name, QTime time)
{
    auto *edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(u"HH:mm"_s);
    // The seconds are dropped because the format does not show them: 08:15:42 is held as 08:15:00,
    // just what the operator sees.
    edit->setTime(QTime(time.hour(), time.minute()));
    return edit;
}

QCheckBox *makeCheckBox(QWidget *parent, const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// Door names are the operator's text: an ampersand in one is shown, not
// taken as a mnemonic.
QString boxCaption(const QString &doorName)
{
    // Works on a copy, since replace() edits in place. "R&D" becomes "R&&D", which the check box
    // draws as "R&D".
    QString text = doorName;
    return text.replace(u"&"_s, u"&&"_s);
}

} // namespace

TDisplayEventsForm::TDisplayEventsForm(EventFilter::Mode mode, const AppState &state, const SiteData &site,
                                       MessageService &messages, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_messages(messages)
{
    setObjectName(u"DisplayEventsForm"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const bool selected = mode == EventFilter::Mode::Selected;
    setWindowTitle(selected ? u"Display Selected Events"_s : u"Display All Events"_s);

    // Has no parent yet: the scroll area takes ownership in setWidget() further down.
    m_content = new QWidget;
    StartDatePicker = makeDatePicker(m_content, u"StartDatePicker"_s, state.SearchFrom.date());
    EndDatePicker = makeDatePicker(m_content, u"EndDatePicker"_s, state.SearchTo.date());
    StartTime = makeTimeEdit(m_content, u"StartTime"_s, state.SearchFrom.time());
    EndTime = makeTimeEdit(m_content, u"EndTime"_s, state.SearchTo.time());
    Name = new QLineEdit(state.EventFilterName, m_content);
    Name->setObjectName(u"Name"_s);
    Name->setMaxLength(32);

    auto *period = new QGridLayout;
    // The buddy lets the caption's mnemonic move the focus to the field. The label is returned so
    // that the one for the name can be hidden together with its field.
    const auto addLabelled = [&](int row, int column, const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, m_content);
        label->setBuddy(field);
        period->addWidget(label, row, column);
        period->addWidget(field, row, column + 1);
        return label;
    };
    addLabelled(0, 0, u"&Start Date"_s, StartDatePicker);
    addLabelled(0, 2, u"Start &Time"_s, StartTime);
    addLabelled(1, 0, u"&End Date"_s, EndDatePicker);
    addLabelled(1, 2, u"End T&ime"_s, EndTime);
    NameLabel = addLabelled(2, 0, u"&Name"_s, Name);
    // addLabelled() put the field into a single cell; it is taken out and added again across
    // columns 1 to 3. removeWidget() leaves the widget alive under its parent.
    period->removeWidget(Name);
    period->addWidget(Name, 2, 1, 1, 3);
    period->setColumnStretch(1, 1);
    period->setColumnStretch(3, 1);

    // Doors: a row per controller; a box for each door the controller has.
    DoorsGroupBox = new QGroupBox(u"Select &Doors"_s, m_content);
    auto *doors = new QGridLayout(DoorsGroupBox);
    const std::array<bool, EventFilter::DoorCount> offered = EventFilter::doorsOffered(site);
    for (int c = 0; c < 8; ++c) {
        doors->addWidget(new QLabel(u"Controller %1"_s.arg(c + 1), DoorsGroupBox), c, 0);
        const ControllerStruct &controller = site.Controllers[size_t(c)];
        for (int d = 0; d < 2; ++d) {
            // Two boxes per controller, in controller order: controller 5, door 2 (c = 4, d = 1)
            // is index 9 and is named Cont5Door2CheckBox. doorsOffered() is read with the same
            // index and filter() copies by it, so the numbering must stay the same in all three.
            const size_t i = size_t(c * 2 + d);
            auto *box = makeCheckBox(DoorsGroupBox, u"Cont%1Door%2CheckBox"_s.arg(c + 1).arg(d + 1),
                                     boxCaption(d == 0 ? controller.Door1Name : controller.Door2Name));
            // An offered door starts checked whatever was chosen last time; one that is not
            // offered is greyed and unchecked.
            box->setEnabled(offered[i]);
            box->setChecked(offered[i]);
            DoorCheckBoxes[i] = box;
            doors->addWidget(box, c, d + 1);
        }
    }
    doors->setColumnStretch(1, 1);
    doors->setColumnStretch(2, 1);

    OtherEventsGroupBox = new QGroupBox(u"Select &Other Events"_s, m_content);
    auto *others = new QGridLayout(OtherEventsGroupBox);
    EgressCheckBox = makeCheckBox(OtherEventsGroupBox, u"EgressCheckBox"_s, u"Show E&gress Events"_s);
    InvalidCodesCheckBox =
        makeCheckBox(OtherEventsGroupBox, u"InvalidCodesCheckBox"_s, u"Show In&valid Codes"_s);
    AlarmCheckBox = makeCheckBox(OtherEventsGroupBox, u"AlarmCheckBox"_s, u"Show &Alarm Events"_s);
    SystemCheckBox = makeCheckBox(OtherEventsGroupBox, u"SystemCheckBox"_s, u"Show S&ystem Events"_s);
    ProgrammingCheckBox =
        makeCheckBox(OtherEventsGroupBox, u"ProgrammingCheckBox"_s, u"Show &Programming Events"_s);
    SoftwareCheckBox = makeCheckBox(OtherEventsGroupBox, u"SoftwareCheckBox"_s, u"Show So&ftware Events"_s);
    // The order on screen, two to a row: ProgrammingCheckBox, at i = 4, lands in row 2, column 0.
    // It is independent of the EventFilter indices, which are used by name below and in
    // categories().
    QCheckBox *const order[] = {EgressCheckBox, InvalidCodesCheckBox, AlarmCheckBox,
                                SystemCheckBox, ProgrammingCheckBox,  SoftwareCheckBox};
    for (int i = 0; i < 6; ++i)
        others->addWidget(order[i], i / 2, i % 2);
    // In mode all the hidden boxes are all on; in mode selected they show
    // the remembered choice.
    const auto kinds =
        selected ? state.EventFilterKinds : std::array<bool, 6>{true, true, true, true, true, true};
    EgressCheckBox->setChecked(kinds[EventFilter::Egress]);
    InvalidCodesCheckBox->setChecked(kinds[EventFilter::InvalidCodes]);
    AlarmCheckBox->setChecked(kinds[EventFilter::Alarm]);
    SystemCheckBox->setChecked(kinds[EventFilter::System]);
    SoftwareCheckBox->setChecked(kinds[EventFilter::Software]);
    ProgrammingCheckBox->setChecked(kinds[EventFilter::Programming]);

    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->addLayout(period);
    contentLayout->addWidget(DoorsGroupBox);
    contentLayout->addWidget(OtherEventsGroupBox);
    // Takes up spare height, so the groups stay at the top when the scroll area is taller than
    // they need.
    contentLayout->addStretch();
    // Hidden widgets drop out of the layout's size hint, so in all mode showEvent() arrives at a
    // small dialog with just the period rows.
    if (!selected) {
        NameLabel->hide();
        Name->hide();
        DoorsGroupBox->hide();
        OtherEventsGroupBox->hide();
    }

    m_scroll = new QScrollArea(this);
    // The content has its layout by now, as QScrollArea requires of a widget handed to it.
    m_scroll->setWidget(m_content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Not a stop of its own on the Tab walk: it would take the focus and show none.
    m_scroll->setFocusPolicy(Qt::NoFocus);

    OkButton = new QPushButton(u"&Ok"_s, this);
    OkButton->setObjectName(u"OkButton"_s);
    OkButton->setDefault(true);
    OkButton->setAutoDefault(true);
    CancelButton = new QPushButton(u"&Cancel"_s, this);
    CancelButton->setObjectName(u"CancelButton"_s);
    // Goes through the checks instead of straight to accept(); Cancel needs none.
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    // The buttons sit outside the scroll area and so stay in view when the content has to scroll.
    layout->addWidget(m_scroll, 1);
    layout->addLayout(buttons);
    StartDatePicker->setFocus();
}

QDateTime TDisplayEventsForm::from() const
{
    const QTime t = StartTime->time();
    // Built without a time zone, so the moment is in the computer's local time.
    return QDateTime(StartDatePicker->date(), QTime(t.hour(), t.minute()));
}

// Gives the beginning of the entered minute: 17:30 comes back as 17:30:00, not 17:30:59.
QDateTime TDisplayEventsForm::to() const
{
    const QTime t = EndTime->time();
    return QDateTime(EndDatePicker->date(), QTime(t.hour(), t.minute()));
}

// Reads the boxes whether or not they are visible. A new category needs a line here and one in the
// constructor, or it stays false from the initialisation.
std::array<bool, EventFilter::CategoryCount> TDisplayEventsForm::categories() const
{
    std::array<bool, EventFilter::CategoryCount> kinds{};
    kinds[EventFilter::Egress] = EgressCheckBox->isChecked();
    kinds[EventFilter::InvalidCodes] = InvalidCodesCheckBox->isChecked();
    kinds[EventFilter::Alarm] = AlarmCheckBox->isChecked();
    kinds[EventFilter::System] = SystemCheckBox->isChecked();
    kinds[EventFilter::Software] = SoftwareCheckBox->isChecked();
    kinds[EventFilter::Programming] = ProgrammingCheckBox->isChecked();
    return kinds;
}

// In all mode the categories and the name are left as a new EventFilter has them. The doors are
// filled in for both modes: isEnabled() does not depend on visibility, so in all mode the hidden
// boxes yield the offered doors.
EventFilter TDisplayEventsForm::filter() const
{
    EventFilter f;
    f.mode = m_mode;
    for (size_t i = 0; i < DoorCheckBoxes.size(); ++i)
        f.doors[i] = DoorCheckBoxes[i]->isEnabled() && DoorCheckBoxes[i]->isChecked();
    if (m_mode == EventFilter::Mode::Selected) {
        f.categories = categories();
        f.setName(Name->text());
    }
    return f;
}

// Accepts the dialog when the end is not before the start; equal moments pass. Otherwise it
// reports the first problem found, puts the focus on a field to correct and leaves the dialog open
// with the entries kept.
void TDisplayEventsForm::OkButtonClick()
{
    if (EndDatePicker->date() < StartDatePicker->date()) {
        m_messages.error(u"Error"_s, u"End Date is before Start Date"_s);
        StartDatePicker->setFocus();
        return;
    }
    // Times matter just within one day: 1 March 22:00 to 2 March 06:00 is a good period although
    // 06:00 is the smaller time.
    if (EndDatePicker->date() == StartDatePicker->date() && to().time() < from().time()) {
        m_messages.error(u"Error"_s, u"End Time is before Start Time"_s);
        StartTime->setFocus();
        return;
    }
    accept();
}

void TDisplayEventsForm::showEvent(QShowEvent *event)
{
    // As large as the content wants, but never beyond the screen's work
    // area: the content scrolls instead.
    const QSize contentSize = m_content->sizeHint();
    // A scroll area caps its own size hint, so the dialog's hint can be smaller than the content;
    // the content's hint plus room for margins and buttons is taken as the least. Content of 700 x
    // 640 asks for at least 724 x 700.
    QSize want = sizeHint().expandedTo(contentSize + QSize(24, 60));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Leaves some room for the window frame: a work area of 1366 x 728 allows 1350 x 688, so a
        // wish of 724 x 700 becomes 724 x 688 and the content scrolls.
        want = want.boundedTo(area.size() - QSize(16, 40));
    }
    resize(want);
    if (QWidget *owner = parentWidget()) {
        const QRect m = owner->window()->frameGeometry();
        // Needs the resize() above, as it uses the new width and height. An owner at left 100 and
        // 800 wide puts a 600 wide dialog at 200; a negative result becomes 0.
        move(qMax(0, m.left() + (m.width() - width()) / 2), qMax(0, m.top() + (m.height() - height()) / 2));
    }
    QDialog::showEvent(event);
    StartDatePicker->setFocus();
}

} // namespace kvr
