/*
 * Shows an AlarmSettings value as one grid row per alarm kind plus a few general fields, and reads
 * it back. The caller fills the form with setSettings(), and after the dialog is accepted takes
 * the result from settings(); nothing is stored here. accept() stands between the two and keeps
 * the dialog open while a door or mail entry cannot be parsed. The grid relies on a shared index:
 * Rows, KindCaptions, allAlarmKinds and AlarmSettings::Rules all describe the same kind at the
 * same position.
 */
#include "alarms/ui/TAlarmSettingsForm.h"

#include "common/MessageService.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {
// The captions with their mnemonics, in the order of allAlarmKinds.
const std::array<QString, AlarmKindCount> KindCaptions{
    u"Door &forced open"_s,   u"Door open too lon&g"_s, u"&Keypad lockout"_s,
    u"Controlle&r offline"_s, u"KVR1 off&line"_s,       u"&Events not filed"_s,
};
} // namespace

// The message service is not owned and may be null; accept() then still refuses bad input, but
// without a box.
TAlarmSettingsForm::TAlarmSettingsForm(MessageService *messages, QWidget *parent)
    : QDialog(parent), m_messages(messages)
{
    setObjectName(u"AlarmSettingsForm"_s);
    setWindowTitle(u"Alarm Settings"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *grid = new QGridLayout;
    int column = 0;
    for (const QString &h :
         {u"Raises an alarm"_s, u"Notify"_s, u"Sound"_s, u"Mail"_s, u"Only doors (e.g. 1.2;3)"_s})
        grid->addWidget(new QLabel(h, this), 0, column++);
    // Row 0 of the grid holds the headings, so kind r sits in grid row r + 1: the first kind in
    // row 1, the second in row 2.
    for (int r = 0; r < AlarmKindCount; ++r) {
        const QString key = alarmKindKey(allAlarmKinds[size_t(r)]);
        KindRow &row = Rows[size_t(r)];
        row.Enabled = new QCheckBox(KindCaptions[size_t(r)], this);
        row.Enabled->setObjectName(key + u"Check"_s);
        row.Notify = new QCheckBox(this);
        row.Notify->setObjectName(key + u"Notify"_s);
        row.Sound = new QCheckBox(this);
        row.Sound->setObjectName(key + u"Sound"_s);
        row.Mail = new QCheckBox(this);
        row.Mail->setObjectName(key + u"Mail"_s);
        const QString name = alarmKindName(allAlarmKinds[size_t(r)]);
        // These boxes carry no caption of their own, only a column heading, so a screen reader
        // needs the kind and the column spelled out.
        row.Notify->setAccessibleName(name + u": notify"_s);
        row.Sound->setAccessibleName(name + u": sound"_s);
        row.Mail->setAccessibleName(name + u": mail"_s);
        grid->addWidget(row.Enabled, r + 1, 0);
        grid->addWidget(row.Notify, r + 1, 1);
        grid->addWidget(row.Sound, r + 1, 2);
        grid->addWidget(row.Mail, r + 1, 3);
        const AlarmKind kind = allAlarmKinds[size_t(r)];
        // These two kinds get no door field. Their Doors pointer stays null, and the loops that
        // touch Doors have to test it.
        if (kind != AlarmKind::LoggerOffline && kind != AlarmKind::EventsHeld) {
            row.Doors = new QLineEdit(this);
            row.Doors->setObjectName(key + u"Doors"_s);
            row.Doors->setAccessibleName(name + u": only doors"_s);
            row.Doors->setPlaceholderText(u"every door"_s);
            grid->addWidget(row.Doors, r + 1, 4);
        }
        // r is captured by value because the slot runs long after the loop variable is gone.
        connect(row.Enabled, &QCheckBox::toggled, this, [this, r] { updateRow(r); });
    }

    auto *form = new QGridLayout;
    // The buddy makes the label's mnemonic move the focus to the field. The letters must stay
    // distinct across the kind captions, these labels and the buttons, since a shared one no
    // longer goes straight to its target.
    auto addField = [&](int line, const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addWidget(label, line, 0);
        form->addWidget(field, line, 1);
    };
    OfflineMinutesEdit = new QSpinBox(this);
    OfflineMinutesEdit->setObjectName(u"OfflineMinutesEdit"_s);
    // One minute to one day (1440 minutes). A stored value outside this range is pulled to the
    // nearer end by setValue(), and settings() then returns that end.
    OfflineMinutesEdit->setRange(1, 24 * 60);
    OfflineMinutesEdit->setSuffix(u" min"_s);
    addField(0, u"KVR1 offline for &more than:"_s, OfflineMinutesEdit);
    MailCommandEdit = new QLineEdit(this);
    MailCommandEdit->setObjectName(u"MailCommandEdit"_s);
    MailCommandEdit->setToolTip(
        u"A sendmail-compatible program and its arguments; the recipients are added"_s);
    addField(1, u"Mail comman&d:"_s, MailCommandEdit);
    MailToEdit = new QLineEdit(this);
    MailToEdit->setObjectName(u"MailToEdit"_s);
    MailToEdit->setToolTip(u"Mail addresses, separated by ;"_s);
    addField(2, u"Mail &to:"_s, MailToEdit);
    SoundCommandEdit = new QLineEdit(this);
    SoundCommandEdit->setObjectName(u"SoundCommandEdit"_s);
    SoundCommandEdit->setPlaceholderText(u"the computer's beep"_s);
    addField(3, u"Sou&nd command:"_s, SoundCommandEdit);

    OKButton = new QPushButton(u"&OK"_s, this);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(u"&Cancel"_s, this);
    CancelButton->setObjectName(u"CancelButton"_s);
    HelpButton = new QPushButton(u"&Help"_s, this);
    HelpButton->setObjectName(u"HelpButton"_s);
    // Goes to this class's accept(), so OK passes the checks before the dialog closes.
    connect(OKButton, &QPushButton::clicked, this, &TAlarmSettingsForm::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, &TAlarmSettingsForm::helpRequested);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Comes last because it writes to every field built above. It also brings the enabled state of
    // each row in line with its first box before the form is shown.
    setSettings(AlarmSettings());
}

// Greys out the rest of a row while its kind raises no alarm. The values stay in the disabled
// widgets, so settings() still returns them and ticking the box again brings them back.
void TAlarmSettingsForm::updateRow(int r)
{
    const KindRow &row = Rows[size_t(r)];
    const bool on = row.Enabled->isChecked();
    // The casts give the list one element type; Doors may be null here.
    for (QWidget *w : {static_cast<QWidget *>(row.Notify), static_cast<QWidget *>(row.Sound),
                       static_cast<QWidget *>(row.Mail), static_cast<QWidget *>(row.Doors)})
        if (w)
            w->setEnabled(on);
}

void TAlarmSettingsForm::setSettings(const AlarmSettings &s)
{
    for (int r = 0; r < AlarmKindCount; ++r) {
        const AlarmRule &rule = s.Rules[size_t(r)];
        KindRow &row = Rows[size_t(r)];
        row.Enabled->setChecked(rule.Enabled);
        row.Notify->setChecked(rule.Notify);
        row.Sound->setChecked(rule.Sound);
        row.Mail->setChecked(rule.Mail);
        if (row.Doors)
            row.Doors->setText(AlarmSettings::doorsText(rule.Doors));
        // setChecked() emits toggled only when the state changes. A row that was unticked and
        // stays unticked would send no signal, so the row is updated explicitly.
        updateRow(r);
    }
    OfflineMinutesEdit->setValue(s.OfflineMinutes);
    MailCommandEdit->setText(s.MailCommand);
    MailToEdit->setText(s.MailTo.join(u"; "_s));
    SoundCommandEdit->setText(s.SoundCommand);
}

// Starts from default settings and overwrites what the form shows; a kind without a door field
// keeps the default Doors of its rule. It does not report bad entries, so it is meant to be read
// after accept() has let the dialog close.
AlarmSettings TAlarmSettingsForm::settings() const
{
    AlarmSettings s;
    for (int r = 0; r < AlarmKindCount; ++r) {
        const KindRow &row = Rows[size_t(r)];
        AlarmRule &rule = s.Rules[size_t(r)];
        rule.Enabled = row.Enabled->isChecked();
        rule.Notify = row.Notify->isChecked();
        rule.Sound = row.Sound->isChecked();
        rule.Mail = row.Mail->isChecked();
        if (row.Doors)
            rule.Doors = AlarmSettings::parseDoors(row.Doors->text());
    }
    s.OfflineMinutes = OfflineMinutesEdit->value();
    s.MailCommand = MailCommandEdit->text().trimmed();
    s.MailTo = AlarmSettings::parseAddresses(MailToEdit->text());
    s.SoundCommand = SoundCommandEdit->text().trimmed();
    return s;
}

void TAlarmSettingsForm::accept()
{
    // A recipient that is no plain address is refused here rather than
    // dropped quietly.
    for (const KindRow &row : Rows) {
        if (!row.Doors)
            continue;
        // The text is checked piece by piece so that the message can name the wrong ones. A run of
        // separators counts as one: "1.2; 3,x" gives 1.2, 3 and x, and only pieces that parse to
        // no door are listed. An empty field gives no pieces and passes, which stands for every
        // door.
        QStringList wrong;
        for (const QString &part :
             row.Doors->text().split(QRegularExpression(u"[;, ]+"_s), Qt::SkipEmptyParts))
            if (AlarmSettings::parseDoors(part).isEmpty())
                wrong << part;
        if (!wrong.isEmpty()) {
            if (m_messages)
                m_messages->warning(
                    windowTitle(),
                    u"Not a door: %1\n\nGive a controller and a door such as 1.2, "
                    u"or a controller alone such as 3 for both its doors."_s.arg(wrong.join(u", "_s)));
            row.Doors->setFocus();
            return;
        }
    }
    // Parsed only for its list of rejects; the addresses themselves are read again by settings().
    QStringList invalid;
    (void)AlarmSettings::parseAddresses(MailToEdit->text(), &invalid);
    if (!invalid.isEmpty()) {
        if (m_messages)
            m_messages->warning(windowTitle(),
                                u"Not a mail address: %1\n\nGive plain addresses such as guard@example.org, "
                                u"separated by ;"_s.arg(invalid.join(u", "_s)));
        MailToEdit->setFocus();
        return;
    }
    // Reached only when both checks pass; the early returns above leave the dialog open with the
    // focus on the field to correct.
    QDialog::accept();
}

} // namespace kvr
