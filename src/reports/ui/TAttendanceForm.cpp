/*
 * Collects what an attendance report should cover and shows the rows that come back. The
 * constructor lists the user slots that have or had a name and ties each list item to the names
 * its events may carry; firstDay, lastDay, chosenNames and markedDoorsOnly read the choices when
 * the caller asks. showTable then fills the model, which is created once and owned by the form,
 * and turns on Print and Export. The form does not search or calculate anything itself.
 */
#include "reports/ui/TAttendanceForm.h"

#include "common/ui/ListWindowLayout.h"
#include "reports/ReportTableModel.h"
#include "reports/ui/ReportViews.h"
#include "site/SiteData.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {
// Holds the full name list of a slot on its item, beside the one name that is displayed.
constexpr int NamesRole = Qt::UserRole + 1;
}

// Builds the list in a fixed order: current name, former names without repeats, then the number.
// Slot 7, now Ann and once Bob, gives Ann, Bob, User #007. A slot outside 0 to UserCount - 1 gives
// an empty list, as it must not index site.Users.
QStringList TAttendanceForm::namesOfSlot(const SiteData &site, int slot)
{
    QStringList names;
    if (slot < 0 || slot >= UserCount)
        return names;
    if (!site.Users[size_t(slot)].Name.isEmpty())
        names.append(site.Users[size_t(slot)].Name);
    for (const BackupUserStruct &old : site.BackupUsers) {
        if (old.UserNumber == slot && !old.Name.isEmpty() && !names.contains(old.Name))
            names.append(old.Name);
    }
    // Padded with zeros to three digits: 42 becomes User #042. It is added for any valid slot, so
    // a list of one entry means that no name was found; the constructor relies on that.
    names.append(u"User #%1"_s.arg(slot, 3, 10, QLatin1Char('0')));
    return names;
}

TAttendanceForm::TAttendanceForm(const AppState &state, const SiteData &site, bool doorsMarked, QDate today,
                                 QWidget *parent)
    : QDialog(parent), m_model(new ReportTableModel(this))
{
    setObjectName(u"TAttendanceForm"_s);
    setWindowTitle(u"Attendance"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    const auto picker = [this](const char *name, QDate date) {
        auto *p = new QDateEdit(date, this);
        p->setObjectName(QString::fromLatin1(name));
        p->setCalendarPopup(true);
        // The range also clamps the date already set: a day in 2014 would become 1 January 2015.
        p->setDateRange(QDate(2015, 1, 1), QDate(2099, 12, 31));
        return p;
    };
    // The month so far: what a payroll run usually wants.
    StartDatePicker = picker("StartDatePicker", QDate(today.year(), today.month(), 1));
    EndDatePicker = picker("EndDatePicker", today);
    auto *period = new QFormLayout;
    period->addRow(u"&Start Date"_s, StartDatePicker);
    period->addRow(u"&End Date"_s, EndDatePicker);

    auto *users = new QGroupBox(u"Users"_s, this);
    AllUsersRadio = new QRadioButton(u"&All users"_s, users);
    AllUsersRadio->setObjectName(u"AllUsersRadio"_s);
    ChosenUsersRadio = new QRadioButton(u"C&hosen users:"_s, users);
    ChosenUsersRadio->setObjectName(u"ChosenUsersRadio"_s);
    AllUsersRadio->setChecked(true);
    UsersList = new QListWidget(users);
    UsersList->setObjectName(u"UsersList"_s);
    for (int slot = 0; slot < UserCount; ++slot) {
        const QStringList names = namesOfSlot(site, slot);
        if (names.size() < 2) // a slot that never had a name
            continue;
        // Shows the current name, or the first former one when the slot is now unnamed. Passing
        // UsersList adds the item to the list, which then owns it.
        auto *item = new QListWidgetItem(names.first(), UsersList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(NamesRole, names);
        item->setToolTip(names.join(u", "_s));
    }
    // Matches the start with All users checked. From then on the radio button switches the list,
    // and the ticks survive a change to All users and back.
    UsersList->setEnabled(false);
    connect(ChosenUsersRadio, &QRadioButton::toggled, UsersList, &QWidget::setEnabled);
    auto *usersLayout = new QVBoxLayout(users);
    usersLayout->addWidget(AllUsersRadio);
    usersLayout->addWidget(ChosenUsersRadio);
    usersLayout->addWidget(UsersList);

    auto *doors = new QGroupBox(u"First and last access through"_s, this);
    // Radio buttons exclude each other within one parent, so the doors group keeps its choice
    // apart from the users group.
    AllDoorsRadio = new QRadioButton(u"All &doors"_s, doors);
    AllDoorsRadio->setObjectName(u"AllDoorsRadio"_s);
    MarkedDoorsRadio = new QRadioButton(u"Entry and e&xit doors"_s, doors);
    MarkedDoorsRadio->setObjectName(u"MarkedDoorsRadio"_s);
    MarkedDoorsRadio->setEnabled(doorsMarked);
    (doorsMarked ? MarkedDoorsRadio : AllDoorsRadio)->setChecked(true);
    auto *doorsLayout = new QVBoxLayout(doors);
    doorsLayout->addWidget(AllDoorsRadio);
    doorsLayout->addWidget(MarkedDoorsRadio);
    if (!doorsMarked) {
        auto *hint = new QLabel(u"No door is marked entry or exit (Settings > Door Roles)."_s, doors);
        hint->setWordWrap(true);
        doorsLayout->addWidget(hint);
    }
    doorsLayout->addStretch(1);

    ShowButton = new QPushButton(u"Sho&w"_s, this);
    ShowButton->setObjectName(u"ShowButton"_s);
    ShowButton->setDefault(true);
    PrintButton = new QPushButton(u"&Print"_s, this);
    PrintButton->setObjectName(u"PrintButton"_s);
    PrintButton->setToolTip(u"Print the list (Ctrl+P)"_s);
    ExportButton = new QPushButton(u"Export &CSV..."_s, this);
    ExportButton->setObjectName(u"ExportButton"_s);
    CloseButton = new QPushButton(u"C&lose"_s, this);
    CloseButton->setObjectName(u"CloseButton"_s);
    CloseButton->setToolTip(u"Close the window (Esc)"_s);
    // Auto-default is off so that a focused button does not take over the default: that stays with
    // Show wherever the focus is.
    for (QPushButton *b : {ShowButton, PrintButton, ExportButton, CloseButton}) {
        b->setMinimumSize(ListButtonSize);
        b->setAutoDefault(false);
    }
    PrintButton->setEnabled(false);
    ExportButton->setEnabled(false);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // Goes through the button, so the shortcut does what a click does, and nothing before the
    // first report is shown.
    connect(print, &QShortcut::activated, this, [this] {
        if (PrintButton->isEnabled())
            PrintButton->click();
    });

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addLayout(period);
    left->addWidget(doors, 1);
    top->addLayout(left);
    top->addWidget(users, 1);

    ReportView = ReportViews::makeView(state, this);
    ReportView->setModel(m_model);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(u"StatusLabel"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(StatusLabel, 1);
    buttons->addWidget(ShowButton);
    buttons->addWidget(PrintButton);
    buttons->addWidget(ExportButton);
    buttons->addWidget(CloseButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ReportView, 1);
    layout->addLayout(buttons);
    resize(900, 600);

    // Tab order: the choices from the top, the list, then the buttons.
    setTabOrder(StartDatePicker, EndDatePicker);
    // Each call puts its second widget after its first, so the calls have to run from the front of
    // the chain to its end.
    setTabOrder(EndDatePicker, AllDoorsRadio);
    setTabOrder(AllDoorsRadio, MarkedDoorsRadio);
    setTabOrder(MarkedDoorsRadio, AllUsersRadio);
    setTabOrder(AllUsersRadio, ChosenUsersRadio);
    setTabOrder(ChosenUsersRadio, UsersList);
    setTabOrder(UsersList, ReportView);
    setTabOrder(ReportView, ShowButton);
    setTabOrder(ShowButton, PrintButton);
    setTabOrder(PrintButton, ExportButton);
    setTabOrder(ExportButton, CloseButton);
    StartDatePicker->setFocus();
}

QDate TAttendanceForm::firstDay() const
{
    return StartDatePicker->date();
}

QDate TAttendanceForm::lastDay() const
{
    return EndDatePicker->date();
}

bool TAttendanceForm::markedDoorsOnly() const
{
    // The enabled check keeps this false when no door was marked as the window opened.
    return MarkedDoorsRadio->isEnabled() && MarkedDoorsRadio->isChecked();
}

QSet<QString> TAttendanceForm::chosenNames() const
{
    QSet<QString> names;
    // Ticks left over from an earlier choice are ignored while All users is on.
    if (!ChosenUsersRadio->isChecked())
        return names;
    for (int i = 0; i < UsersList->count(); ++i) {
        const QListWidgetItem *item = UsersList->item(i);
        if (item->checkState() == Qt::Checked) {
            // One tick adds the former names and the number too; a name shared by two ticked slots
            // ends up in the set once.
            for (const QString &name : item->data(NamesRole).toStringList())
                names.insert(name);
        }
    }
    return names;
}

void TAttendanceForm::showTable(const ReportTable &table, const QString &status)
{
    m_model->setTable(table);
    // Runs after setTable, as the widths are measured on the new rows.
    ReportViews::fitColumns(ReportView);
    StatusLabel->setText(status);
    PrintButton->setEnabled(true);
    ExportButton->setEnabled(true);
}

const ReportTable &TAttendanceForm::table() const
{
    return m_model->table();
}

} // namespace kvr
