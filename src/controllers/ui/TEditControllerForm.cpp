/*
 * Edits the settings of one controller slot in a modal dialog that only reads the site data.
 * Rules::fill turns the slot's record into editor values, setValues puts them into the controls,
 * values() reads them back, and storeInto writes them to the record the caller passes in, after
 * the dialog was accepted. The chosen controller type decides which items some lists offer and
 * which fields are enabled, so ControllerTypeChange has to run before indexes are set in those
 * lists. OK checks the time fields first and then the whole set of values. An event filter on the
 * fields handles Enter, the management code's characters and the leaving of a time field.
 */
#include "controllers/ui/TEditControllerForm.h"

#include "common/MessageService.h"
#include "controllers/ControllerEditorChecks.h"
#include "controllers/ControllerSettingsRules.h"
#include "controllers/ControllerTypes.h"
#include "site/CodeText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

using Rules = ControllerSettingsRules;

namespace {

// Refilling changes the current index several times; the blocker keeps that from being reported as
// a choice. Afterwards the first item is current, so a caller that wants to keep the choice must
// read the index before and select it again.
void setItems(QComboBox *list, const QStringList &items)
{
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(items);
}

// The index may come from a list of another length, so the list's present count goes to reselect
// along with it. Blocked signals keep the setting of a value apart from a choice by the operator.
void select(QComboBox *list, int index)
{
    const QSignalBlocker block(list);
    list->setCurrentIndex(Rules::reselect(index, list->count()));
}

} // namespace

TEditControllerForm::TEditControllerForm(const SiteData &site, MessageService &messages, int slot, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_site(site), m_messages(messages), m_slot(slot)
{
    setObjectName(u"TEditControllerForm"_s);
    // Slots count from 0 and titles from 1: slot 0 reads "Edit Controller 1". The slot is used as
    // an index into Controllers without a check, so the caller must pass a valid one.
    setWindowTitle(u"Edit Controller "_s + QString::number(slot + 1));

    // Created without a parent; the scroll area takes ownership in setWidget() below.
    m_content = new QWidget;
    // Each pair noted in m_labels serves twice: the label is greyed together with its control, and
    // the control gets the event filter at the end of the constructor. A field added without this
    // would let Enter press OK. The buddy makes the label's Alt key move to the control.
    auto addLabelled = [this](QGridLayout *grid, int row, const QString &text, QWidget *control) {
        auto *label = new QLabel(text, m_content);
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        m_labels.emplace_back(control, label);
    };

    // The index in this list is used directly as the controller type, so the items must stand in
    // the order of the type numbers.
    ControllerType = makeList(ControllerTypes::editorItems());
    ControllerType->setObjectName(u"ControllerType"_s);
    ManagementCode = new QLineEdit(m_content);
    ManagementCode->setObjectName(u"ManagementCode"_s);
    ManagementCode->setMaxLength(MaxCodeLength);
    auto *top = new QGridLayout;
    addLabelled(top, 0, u"Controller &Type"_s, ControllerType);
    addLabelled(top, 1, u"&Management Code"_s, ManagementCode);
    top->setColumnStretch(2, 1);

    auto *doorsRow = new QHBoxLayout;
    for (int d = 0; d < 2; ++d) {
        DoorControls &door = Out[size_t(d)];
        const QString prefix = u"Out%1"_s.arg(d + 1);
        auto *group = new QGroupBox(u"Door %1"_s.arg(d + 1), m_content);
        group->setObjectName(u"Door%1Group"_s.arg(d + 1));
        auto *grid = new QGridLayout(group);
        door.Name = new QLineEdit(group);
        door.Name->setMaxLength(NameSize);
        door.AutoRelock = makeList(Rules::onOffItems());
        // Type 0 is just a start here. ControllerTypeChange refills the list for the real type
        // when setValues runs.
        door.Egress = makeList(Rules::egressItems(0));
        door.ELCType = makeList(Rules::elcTypeItems());
        door.ELCTime = makeSpin(Rules::ElcMin, Rules::ElcMax, u"ELC release time, 1 to 255 seconds"_s);
        door.DoorInput = makeList(Rules::onOffItems());
        door.DOTLTime = makeSpin(Rules::DotlMin, Rules::DotlMax,
                                 u"Door Open Too Long time, 0 to disable or 1 to 9999 seconds"_s);
        door.DoorForced = makeList(Rules::onOffItems());
        door.MinLockout = makeList(Rules::onOffItems());
        door.TwoCodesMode = makeList(Rules::twoCodesModeItems());
        door.TwoCodesTime = makeSpin(Rules::TwoCodesMin, Rules::TwoCodesMax,
                                     u"Time to allow between two codes, 1 to 255 seconds"_s);
        // Starting values for the time fields; setValues replaces them with the slot's own before
        // the dialog is shown.
        door.ELCTime->setValue(10);
        door.DOTLTime->setValue(60);
        door.TwoCodesTime->setValue(60);
        const std::pair<QWidget *, QString> rows[] = {
            {door.Name, u"Name"_s},
            {door.AutoRelock, u"Automatic Relock"_s},
            {door.Egress, u"EGRESS switch"_s},
            {door.ELCType, u"ELC relay"_s},
            {door.ELCTime, u"ELC time"_s},
            {door.DoorInput, d == 0 ? u"DOOR input"_s : u"DOOR Input"_s},
            {door.DOTLTime, u"DOTL time"_s},
            {door.DoorForced, u"Door Forced Open"_s},
            {door.MinLockout, u"1 Minute Lockout"_s},
            {door.TwoCodesMode, u"High Security mode"_s},
            {door.TwoCodesTime, u"High Security time"_s},
        };
        // Runs parallel to rows and is read with the same index, so both need the same entries in
        // the same order. The third entry of the first door, for example, gives the object name
        // Out1Egress.
        const char *const names[] = {"Name",     "AutoRelock", "Egress",     "ELCType",      "ELCTime",     "DoorInput",
                                     "DOTLTime", "DoorForced", "MinLockout", "TwoCodesMode", "TwoCodesTime"};
        int row = 0;
        for (const auto &[control, label] : rows) {
            control->setObjectName(prefix + QLatin1StringView(names[row]));
            // makeList and makeSpin create their controls under m_content, so they are moved into
            // the group box whose grid holds them.
            control->setParent(group);
            // row is raised only here, after names[row] was read above.
            addLabelled(grid, row++, label, control);
        }
        doorsRow->addWidget(group);
    }

    auto *options = new QGroupBox(u"Series 3 Options"_s, m_content);
    options->setObjectName(u"Series3Group"_s);
    auto *optionsGrid = new QGridLayout(options);
    DefaultCodeMode = makeList(Rules::defaultCodeModeItems(0));
    DefaultCodeMode->setObjectName(u"DefaultCodeMode"_s);
    DefaultCodeMode->setToolTip(u"Select the default mode for codes added via keypad"_s);
    MomentaryCodesCancelToggle = makeList(Rules::onOffItems());
    MomentaryCodesCancelToggle->setObjectName(u"MomentaryCodesCancelToggle"_s);
    MomentaryCodesCancelToggle->setToolTip(u"Enable/Disable momentary codes to cancel toggle operation"_s);
    DTAInputtoDoorControl = makeList(Rules::dtaItems());
    DTAInputtoDoorControl->setObjectName(u"DTAInputtoDoorControl"_s);
    DTAInputtoDoorControl->setToolTip(u"Select which doors are controlled by each DTA input"_s);
    // These lists too were created under m_content and move into their group before its grid takes
    // them.
    for (QWidget *w : {static_cast<QWidget *>(DefaultCodeMode), static_cast<QWidget *>(MomentaryCodesCancelToggle),
                       static_cast<QWidget *>(DTAInputtoDoorControl)})
        w->setParent(options);
    addLabelled(optionsGrid, 0, u"Default Code Mode"_s, DefaultCodeMode);
    addLabelled(optionsGrid, 1, u"Momentary Codes Cancel Toggle"_s, MomentaryCodesCancelToggle);
    addLabelled(optionsGrid, 2, u"DTA Input to Door Control"_s, DTAInputtoDoorControl);
    optionsGrid->setColumnStretch(2, 1);

    SendSettingsCheckBox =
        new QCheckBox(u"Send New Settings To Controller (KVR1 must be online)"_s, m_content);
    SendSettingsCheckBox->setObjectName(u"SendSettingsCheckBox"_s);
    OKButton = new QPushButton(u"&OK"_s, m_content);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(u"C&ancel"_s, m_content);
    CancelButton->setObjectName(u"CancelButton"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *content = new QVBoxLayout(m_content);
    content->addLayout(top);
    content->addLayout(doorsRow);
    content->addWidget(options);
    content->addWidget(SendSettingsCheckBox);
    content->addLayout(buttons);

    // The editor scrolls when the screen is too small for it.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content fill the dialog when there is room; scroll bars appear only when it does
    // not fit.
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_content);
    // Not a stop of its own on the Tab walk: it would take the focus and show none.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(ControllerType, &QComboBox::currentIndexChanged, this, &TEditControllerForm::ControllerTypeChange);
    connect(OKButton, &QPushButton::clicked, this, &TEditControllerForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ManagementCode->installEventFilter(this);
    // The send box too: Enter there would press OK and send while online.
    SendSettingsCheckBox->installEventFilter(this);
    // The pairs hold const pointers as they serve for lookup, but the controls were created here
    // as ordinary objects, so the cast is allowed.
    for (const auto &[control, label] : m_labels)
        const_cast<QWidget *>(control)->installEventFilter(this);
    // The spin boxes' edits have the focus and the keys.
    for (QSpinBox *spin : m_timeFields)
        spin->findChild<QLineEdit *>()->installEventFilter(this);

    const ControllerStruct &controller = m_site.Controllers[size_t(slot)];
    // Kept unchanged as the state the dialog opened with; storeInto passes it to Rules::store
    // beside the values on screen.
    m_filled = Rules::fill(controller);
    setValues(m_filled);
    ControllerType->setFocus(Qt::OtherFocusReason);
    // Comes last, because the filled lists and the width set for DefaultCodeMode decide how large
    // the content is.
    fitToScreen();
}

// The list's size hint follows its items. ControllerTypeChange relies on that when it measures the
// lists to set a width.
QComboBox *TEditControllerForm::makeList(const QStringList &items)
{
    auto *list = new QComboBox(m_content);
    list->addItems(items);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

// Being noted in m_timeFields is what brings a field under the check in OKButtonClick and puts the
// event filter on its inner edit. With keyboard tracking off, typed digits become the value when
// editing ends and not at each key.
QSpinBox *TEditControllerForm::makeSpin(int low, int high, const QString &hint)
{
    auto *spin = new QSpinBox(m_content);
    spin->setRange(low, high);
    spin->setToolTip(hint);
    spin->setKeyboardTracking(false);
    m_timeFields.push_back(spin);
    return spin;
}

// Returns null for a control that was not added through addLabelled; setEnabledWithLabel then
// changes the control alone.
QLabel *TEditControllerForm::labelFor(const QWidget *control) const
{
    for (const auto &[c, label] : m_labels) {
        if (c == control)
            return label;
    }
    return nullptr;
}

void TEditControllerForm::setEnabledWithLabel(QWidget *control, bool enabled)
{
    control->setEnabled(enabled);
    if (QLabel *label = labelFor(control))
        label->setEnabled(enabled);
}

// Fits the dialog to the chosen type, both when the operator picks one and when setValues calls
// it. The three indexes are read first, since refilling the lists puts each of them back to its
// first item.
void TEditControllerForm::ControllerTypeChange()
{
    const int type = ControllerTypes::normalised(ControllerType->currentIndex());
    const int egress1 = Out[0].Egress->currentIndex(), egress2 = Out[1].Egress->currentIndex();
    const int codeMode = DefaultCodeMode->currentIndex();

    setItems(Out[0].Egress, Rules::egressItems(type));
    setItems(Out[1].Egress, Rules::egressItems(type));
    setItems(DefaultCodeMode, Rules::defaultCodeModeItems(type));
    // The two-door list is as wide as the DTA list, the short one as the
    // cancel-toggle list; never narrower than its own longest item, so the
    // chosen mode can be read.
    const int likeWidth = type == 6 ? DTAInputtoDoorControl->sizeHint().width()
                                    : MomentaryCodesCancelToggle->sizeHint().width();
    // Lifts the limits that an earlier call's setFixedWidth left behind, so the width is worked
    // out afresh for the new items.
    DefaultCodeMode->setMinimumWidth(0);
    DefaultCodeMode->setMaximumWidth(QWIDGETSIZE_MAX);
    // Must follow the refill, since the size hint measures the items now in the list. With a model
    // width of 90 and a longest item needing 140, the list gets 140.
    DefaultCodeMode->setFixedWidth(qMax(likeWidth, DefaultCodeMode->sizeHint().width()));
    // The choices survive a change of type as far as the new lists allow, with reselect settling
    // the index for the new count.
    select(Out[0].Egress, egress1);
    select(Out[1].Egress, egress2);
    select(DefaultCodeMode, codeMode);

    // Fields are only greyed, not emptied: what was typed is still there if the operator switches
    // back to the earlier type.
    const Rules::Enabling on = Rules::enabling(type);
    setEnabledWithLabel(ManagementCode, on.managementCode);
    for (size_t d = 0; d < 2; ++d) {
        const DoorControls &door = Out[d];
        // The name has a flag of its own, apart from the door's other fields, so the two can
        // differ.
        setEnabledWithLabel(door.Name, on.names[d]);
        for (QWidget *w : {static_cast<QWidget *>(door.AutoRelock), static_cast<QWidget *>(door.Egress),
                           static_cast<QWidget *>(door.ELCType), static_cast<QWidget *>(door.ELCTime),
                           static_cast<QWidget *>(door.DoorInput), static_cast<QWidget *>(door.DOTLTime),
                           static_cast<QWidget *>(door.DoorForced), static_cast<QWidget *>(door.MinLockout),
                           static_cast<QWidget *>(door.TwoCodesMode), static_cast<QWidget *>(door.TwoCodesTime)})
            setEnabledWithLabel(w, on.options[d]);
    }
    setEnabledWithLabel(DefaultCodeMode, on.defaultCodeMode);
    setEnabledWithLabel(MomentaryCodesCancelToggle, on.cancelToggle);
    setEnabledWithLabel(DTAInputtoDoorControl, on.dta);
}

// The type goes first because it decides the items of the lists that are set after it. Values set
// before ControllerTypeChange would be fitted to the wrong items.
void TEditControllerForm::setValues(const ControllerEditorValues &v)
{
    {
        // The change signal cannot be relied on here: a list already at index 0 sends none when 0
        // is set, and the fields would stay unadjusted. So it is blocked and the handler is called
        // once by hand.
        const QSignalBlocker block(ControllerType);
        ControllerType->setCurrentIndex(ControllerTypes::normalised(v.type));
    }
    ControllerTypeChange();
    ManagementCode->setText(v.managementCode);
    for (size_t d = 0; d < 2; ++d) {
        const DoorControls &c = Out[d];
        const DoorEditorValues &door = v.doors[d];
        c.Name->setText(door.name);
        select(c.AutoRelock, door.autoRelock);
        select(c.Egress, door.egress);
        select(c.ELCType, door.elcType);
        // A spin box moves a number outside its range to the nearest limit. With the 1 to 255 the
        // hint names, 0 would show as 1 and 300 as 255.
        c.ELCTime->setValue(door.elcTime);
        select(c.DoorInput, door.doorInput);
        c.DOTLTime->setValue(door.dotlTime);
        select(c.DoorForced, door.doorForced);
        select(c.MinLockout, door.minLockout);
        select(c.TwoCodesMode, door.twoCodesMode);
        c.TwoCodesTime->setValue(door.twoCodesTime);
    }
    // Set after ControllerTypeChange for the same reason as the egress lists: its items depend on
    // the type.
    select(DefaultCodeMode, v.defaultCodeMode);
    select(MomentaryCodesCancelToggle, v.cancelToggle);
    select(DTAInputtoDoorControl, v.dta);
}

// Takes a snapshot of what the controls hold, greyed ones included, so a field that does not apply
// to the type still delivers its value. Whoever uses the result has to go by the type.
ControllerEditorValues TEditControllerForm::values() const
{
    ControllerEditorValues v;
    v.type = ControllerType->currentIndex();
    v.managementCode = ManagementCode->text();
    for (size_t d = 0; d < 2; ++d) {
        const DoorControls &c = Out[d];
        DoorEditorValues &door = v.doors[d];
        door.name = c.Name->text();
        door.autoRelock = c.AutoRelock->currentIndex();
        door.egress = c.Egress->currentIndex();
        door.elcType = c.ELCType->currentIndex();
        door.elcTime = c.ELCTime->value();
        door.doorInput = c.DoorInput->currentIndex();
        door.dotlTime = c.DOTLTime->value();
        door.doorForced = c.DoorForced->currentIndex();
        door.minLockout = c.MinLockout->currentIndex();
        door.twoCodesMode = c.TwoCodesMode->currentIndex();
        door.twoCodesTime = c.TwoCodesTime->value();
    }
    v.defaultCodeMode = DefaultCodeMode->currentIndex();
    v.cancelToggle = MomentaryCodesCancelToggle->currentIndex();
    v.dta = DTAInputtoDoorControl->currentIndex();
    return v;
}

// Writes to the given record only; the dialog's own site reference is const. Call it after the
// dialog was accepted, as OKButtonClick has then checked the times and trimmed the door names.
void TEditControllerForm::storeInto(ControllerStruct &controller) const
{
    Rules::store(values(), m_filled, controller);
}

// Judges the text and not value(), because value() stays within the range even while the text does
// not. An empty field fails as it is no number; "0" in a field of 1 to 255 is a number but below
// the minimum.
bool TEditControllerForm::timeFieldValid(const QSpinBox *spin) const
{
    bool number = false;
    const int value = spin->text().trimmed().toInt(&number);
    return number && value >= spin->minimum() && value <= spin->maximum();
}

// Accepts in three steps: the time fields, the trimming of the door names, then the check against
// the site data. A failure at the first or last leaves the dialog open with the entries kept.
void TEditControllerForm::OKButtonClick()
{
    // A time field left half-typed (the click did not wait for its exit)
    // takes the focus back, as its exit would have.
    for (QSpinBox *spin : m_timeFields) {
        // A greyed field is passed over, because the operator could not get into it to correct it.
        if (spin->isEnabled() && !timeFieldValid(spin)) {
            spin->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    for (const DoorControls &door : Out)
        door.Name->setText(TrimText(door.Name->text()));
    // The names were trimmed in the controls themselves, so this check and a later storeInto see
    // the same text.
    const ControllerEditorChecks::Result r = ControllerEditorChecks::check(m_site, values());
    if (r.passed()) {
        accept();
        return;
    }
    // The focus is set after the message, so that it rests on the field at fault when the message
    // is gone.
    m_messages.error(u"Error"_s, r.message);
    // The last branch takes whatever is neither the management code nor the first door's name. A
    // new Field value in the checks would land on the second door's name unless it gets a branch
    // here.
    QWidget *field = r.focus == ControllerEditorChecks::Field::ManagementCode ? static_cast<QWidget *>(ManagementCode)
                     : r.focus == ControllerEditorChecks::Field::Out1Name     ? Out[0].Name
                                                                              : Out[1].Name;
    if (field->isEnabled())
        field->setFocus(Qt::OtherFocusReason);
}

// Returning true stops the event at the filter; whatever is not handled goes to QDialog. OK and
// Cancel have no filter, so Enter on a focused button still presses it.
bool TEditControllerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter with Ctrl or Alt is not taken here and goes on to the control.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Enter walks through the fields; OK is a deliberate click.
            focusNextChild();
            // Without this the key would travel on to the dialog, which would press OK as its
            // default button.
            return true;
        }
        // The management code takes keypad characters only.
        if (watched == ManagementCode && !key->text().isEmpty() && key->text().at(0).isPrint() &&
            !IsCodeKey(key->text().at(0)))
            return true;
    }
    if (event->type() == QEvent::FocusOut) {
        // The event may come from the spin box or from the edit inside it, so the parent is tried
        // as well. For an ordinary name field neither is a spin box, and nothing is checked.
        auto *spin = qobject_cast<QSpinBox *>(watched);
        if (!spin && watched->parent())
            spin = qobject_cast<QSpinBox *>(watched->parent());
        if (spin && !timeFieldValid(spin)) {
            // Leaving a time field with a number outside its range puts the
            // focus back, unless the operator is on his way out.
            QWidget *next = QApplication::focusWidget();
            // Cancel must stay reachable with a bad number in the field, and a dialog being hidden
            // must not pull the focus back.
            if (next != CancelButton && isVisible()) {
                // The focus is still changing while FocusOut is delivered, so the field takes it
                // back from the event loop. With spin as the timer's context, the call is dropped
                // if the spin box is gone by then.
                QTimer::singleShot(0, spin, [spin] { spin->setFocus(Qt::OtherFocusReason); });
                return true; // keep the text as typed
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Fixes the dialog at the size its content wants, cut down to the screen's free area. Content of
// 700 by 900 on an area of 1366 by 728 gives 700 by 728, and the scroll area reaches the rest.
void TEditControllerForm::fitToScreen()
{
    m_content->adjustSize();
    QSize size = m_content->sizeHint();
    // The parent's screen is preferred because the dialog has not been placed yet when the
    // constructor calls this.
    if (const QScreen *s = parentWidget() ? parentWidget()->screen() : screen()) {
        const QRect area = s->availableGeometry();
        size = size.boundedTo(area.size());
    }
    setFixedSize(size);
}

} // namespace kvr
