/*
 * Shows the controllers as a list of rows above a strip of buttons, with a popup menu for the same
 * edit, upload and reprogram commands. Button, menu item and double-click all end in a Click
 * method, which hands the work to ControllerTransfers::whenLineFree; the work method then reads
 * the selection afresh, because it may run later than the click. What is enabled follows from the
 * selection, the logger's online state and the type of the selected slot. While an upload or
 * reprogram runs, m_operationRunning holds off further commands, the popup and the closing of the
 * window. Size and column widths are read from AppState on opening and written back on closing.
 */
#include "controllers/ui/TDisplayControllersForm.h"

#include "common/ColourRef.h"
#include "common/MessageService.h"
#include "common/ui/DialogPlacement.h"
#include "common/ui/ListWindowLayout.h"
#include "controllers/ControllerTransfers.h"
#include "controllers/ControllersModel.h"
#include "controllers/ui/TEditControllerForm.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

// The online state starts from AppState here; afterwards the window follows SetLoggerOnline alone
// for its own enabling.
TDisplayControllersForm::TDisplayControllersForm(AppState &state, SiteData &site, MessageService &messages,
                                                 ControllerTransfers &transfers, Hooks hooks, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_state(state), m_site(site),
      m_messages(messages), m_transfers(transfers), m_hooks(std::move(hooks)), m_loggerOnline(state.Online)
{
    setObjectName(u"TDisplayControllersForm"_s);
    setWindowTitle(u"Controllers"_s);
    setMinimumSize(400, 200);
    m_runEditor = [](TEditControllerForm &editor) { return editor.exec(); };

    m_model = new ControllersModel(m_site, m_state.DisplayFont, this);
    ControllersList = new QTreeView(this);
    ControllersList->setObjectName(u"ControllersList"_s);
    ControllersList->setModel(m_model);
    ControllersList->setRootIsDecorated(false);
    ControllersList->setItemsExpandable(false);
    ControllersList->setUniformRowHeights(true);
    ControllersList->setAllColumnsShowFocus(true);
    ControllersList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ControllersList->setSelectionMode(QAbstractItemView::SingleSelection);
    ControllersList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = ControllersList->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The indicator starts on no column. The sectionClicked handler below moves it once a header
    // is clicked.
    header->setSortIndicator(ControllersModel::NoColumn, Qt::AscendingOrder);
    // Widths for columns without a stored one. They add up to 470 and so fit the default window
    // width of 520. The loop indexes this array by column, so a new column in the model needs an
    // entry here as well.
    const int designed[] = {40, 110, 160, 160};
    for (int column = 0; column < ControllersModel::ColumnCount; ++column) {
        const int stored = m_state.ControllersColumns[size_t(column)];
        header->resizeSection(column, stored > 0 ? stored : designed[column]);
    }
    QPalette palette = ControllersList->palette();
    palette.setColor(QPalette::Base, colourFromRef(m_state.Colours[BackgroundColour]));
    palette.setColor(QPalette::Text, colourFromRef(m_state.Colours[MainTextColour]));
    // The selection stays visible while the buttons have the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    ControllersList->setPalette(palette);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(u"ButtonPanel"_s);
    ButtonPanel->setFixedHeight(ListButtonPanelHeight);
    // The buttons are children of ButtonPanel but belong to no layout; FormResize places them by
    // hand.
    auto makeButton = [this](const QString &name, const QString &text, const QString &hint) {
        auto *button = new QPushButton(text, ButtonPanel);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setFixedSize(ListButtonSize);
        return button;
    };
    UploadFromButton =
        makeButton(u"UploadFromButton"_s, u"&Upload from"_s, u"Upload codes from the selected controller"_s);
    ReprogramButton = makeButton(u"ReprogramButton"_s, u"&Reprogram"_s, u"Reprogram the selected controller"_s);
    EditButton = makeButton(u"EditButton"_s, u"&Edit"_s, u"Edit selected controller's settings (Enter)"_s);
    // Enter in the list is passed on to the dialog, which presses its default button, so Enter
    // edits the selected row.
    EditButton->setDefault(true);
    DoorRolesButton = makeButton(u"DoorRolesButton"_s, u"&Door Roles"_s,
                                 u"Mark the doors as entry or exit for the reports"_s);
    // Read once, here: doorRolesWindow has to be set before the window is built for the button to
    // appear. FormResize leaves a hidden button out of the row.
    DoorRolesButton->setVisible(bool(doorRolesWindow));
    CloseButton = makeButton(u"CloseButton"_s, u"&Close"_s, u"Close controllers window (Esc)"_s);

    ControllersPopupMenu = new QMenu(this);
    ControllersPopupMenu->setObjectName(u"ControllersPopupMenu"_s);
    EditMenuItem = ControllersPopupMenu->addAction(u"&Edit"_s);
    EditMenuItem->setObjectName(u"EditMenuItem"_s);
    ControllersPopupMenu->setDefaultAction(EditMenuItem);
    ControllersPopupMenu->addSeparator();
    UploadFromMenuItem = ControllersPopupMenu->addAction(u"&Upload from"_s);
    UploadFromMenuItem->setObjectName(u"UploadFromMenuItem"_s);
    ReprogramMenuItem = ControllersPopupMenu->addAction(u"&Reprogram"_s);
    ReprogramMenuItem->setObjectName(u"ReprogramMenuItem"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ControllersList, 1);
    layout->addWidget(ButtonPanel);
    // The panel is watched for its resizing. The list receives the keys while its viewport
    // receives the mouse, so both of them need the filter for the popup rules.
    ButtonPanel->installEventFilter(this);
    ControllersList->installEventFilter(this);
    ControllersList->viewport()->installEventFilter(this);

    connect(UploadFromButton, &QPushButton::clicked, this, &TDisplayControllersForm::UploadFromButtonClick);
    connect(ReprogramButton, &QPushButton::clicked, this, &TDisplayControllersForm::ReprogramButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TDisplayControllersForm::EditButtonClick);
    // Close, Esc and the title bar's close box all go through reject() to done(), where the
    // running operation is checked and the geometry is stored.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(DoorRolesButton, &QPushButton::clicked, this, [this] {
        if (doorRolesWindow)
            doorRolesWindow(this);
        ControllersList->setFocus(Qt::OtherFocusReason);
    });
    connect(EditMenuItem, &QAction::triggered, this, &TDisplayControllersForm::EditButtonClick);
    connect(UploadFromMenuItem, &QAction::triggered, this, &TDisplayControllersForm::UploadFromButtonClick);
    connect(ReprogramMenuItem, &QAction::triggered, this, &TDisplayControllersForm::ReprogramButtonClick);
    connect(ControllersList, &QAbstractItemView::doubleClicked, this, &TDisplayControllersForm::EditButtonClick);
    connect(ControllersList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TDisplayControllersForm::applyEnablingRule);
    // The model decides column and direction, and the indicator is set from its answer, so the
    // arrow shows the order the rows are really in.
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int section) {
        m_model->sortBy(section);
        header->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
    });
    auto *resort = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(resort, &QShortcut::activated, this, [this] { m_model->resort(); });

    // A stored size of zero or less counts as not stored: width 0 opens at 520. The minimum size
    // set above still applies, so a stored width of 300 opens at 400.
    resize(m_state.ControllersWindow.Width > 0 ? m_state.ControllersWindow.Width : 520,
           m_state.ControllersWindow.Height > 0 ? m_state.ControllersWindow.Height : 260);

    selectRow(0);
    ControllersList->setFocus(Qt::OtherFocusReason);
    // Called directly because selectRow(0) does nothing on an empty list. No selection signal
    // would come then, and the buttons would stay enabled as they were created.
    applyEnablingRule();
    // Places the buttons a first time; after this, the event filter repeats it at each resize of
    // the panel.
    FormResize();
}

// The row as the view shows it, or -1 without a selection. Sorting moves rows about, so this is
// not a slot number and must not index Controllers.
int TDisplayControllersForm::selectedRow() const
{
    const QModelIndexList rows = ControllersList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Translates the visible row into the index used for m_site.Controllers. Callers take a negative
// result as no selection and test for it before indexing.
int TDisplayControllersForm::selectedSlot() const
{
    return m_model->slotAt(selectedRow());
}

// A row outside the list is ignored and the present selection stays. Setting the current index
// along with the selection makes the arrow keys go on from this row.
void TDisplayControllersForm::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    ControllersList->selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                                  QItemSelectionModel::Rows);
}

// Edit needs just a selected slot, since an unconfigured one is set up through it. Upload and
// reprogram also need the logger online and a type other than 0: an online slot of type 0 can be
// edited but not uploaded. Each button and its menu item must get the same value.
void TDisplayControllersForm::applyEnablingRule()
{
    const int slot = selectedSlot();
    const bool selected = slot >= 0;
    // The order of the tests matters: with no selection slot is negative, and the check of
    // selected keeps it from being used as an index.
    const bool operations = selected && m_loggerOnline && m_site.Controllers[size_t(slot)].Type != 0;
    EditButton->setEnabled(selected);
    EditMenuItem->setEnabled(selected);
    UploadFromButton->setEnabled(operations);
    UploadFromMenuItem->setEnabled(operations);
    ReprogramButton->setEnabled(operations);
    ReprogramMenuItem->setEnabled(operations);
}

void TDisplayControllersForm::SetLoggerOnline(bool online)
{
    // The connection tells the window before it sets AppState::Online.
    m_loggerOnline = online;
    applyEnablingRule();
}

// Handed to the transfers as their callback. Disabling the panel greys its buttons without losing
// the state each one was given, so applyEnablingRule may run meanwhile and its result shows once
// the panel is enabled again. The flag also stops commands and done().
void TDisplayControllersForm::setPanelEnabled(bool enabled)
{
    m_operationRunning = !enabled;
    ButtonPanel->setEnabled(enabled);
    ControllersPopupMenu->setEnabled(enabled);
}

// Each of the window's commands waits for the line: opened in the middle of
// an exchange, the editor would hold it up beneath it, and a command sent
// then would be refused.
void TDisplayControllersForm::EditButtonClick()
{
    m_transfers.whenLineFree(this, [this] { editSelected(); });
}

void TDisplayControllersForm::UploadFromButtonClick()
{
    m_transfers.whenLineFree(this, [this] { uploadSelected(); });
}

void TDisplayControllersForm::ReprogramButtonClick()
{
    m_transfers.whenLineFree(this, [this] { reprogramSelected(); });
}

// Edits the selected slot in a modal editor and, on OK, stores, sends and saves in that order. It
// may start well after the click, so the slot is looked up here and not passed in.
void TDisplayControllersForm::editSelected()
{
    const int slot = selectedSlot();
    if (slot < 0 || m_operationRunning)
        return;
    TEditControllerForm editor(m_site, m_messages, slot, parentWidget() ? parentWidget() : this);
    // Without a hook to read the setting the box starts ticked; otherwise it starts as last saved.
    editor.SendSettingsCheckBox->setChecked(!m_hooks.readSendSettingsChecked || m_hooks.readSendSettingsChecked());
    // Offline the box is greyed but keeps its tick, so OK writes the same setting back.
    editor.SendSettingsCheckBox->setEnabled(m_state.Online);
    centreOverOwner(&editor, parentWidget() ? parentWidget() : this);
    if (m_runEditor(editor) == QDialog::Accepted) {
        // The new values go into the site data before the transfer call, which is given just the
        // slot number and the flag.
        ControllerStruct &controller = m_site.Controllers[size_t(slot)];
        editor.storeInto(controller);
        const bool send = editor.SendSettingsCheckBox->isChecked();
        // The online state is read again, as it may have changed while the editor was open. The
        // call is made with the box unticked too; the tick travels as the send argument.
        if (m_state.Online)
            (void)m_transfers.SendControllerSlot(slot, send);
        // The local change stands whatever the logger made of it.
        if (m_hooks.saveSiteData)
            m_hooks.saveSiteData();
        if (m_hooks.writeSendSettingsChecked)
            m_hooks.writeSendSettingsChecked(send);
    }
    // Reached after Cancel as well as OK. The enabling is worked out again because an edit can
    // change the type, for instance from 0 to a configured one, which opens up upload and
    // reprogram.
    m_model->refreshSlot(slot);
    applyEnablingRule();
    ControllersList->setFocus(Qt::OtherFocusReason);
}

// The button's state is tested again because the command may have waited for the line, and the
// logger may have gone offline in between. isEnabled() is also false while the whole panel is
// disabled.
void TDisplayControllersForm::uploadSelected()
{
    const int slot = selectedSlot();
    if (slot < 0 || m_operationRunning || !UploadFromButton->isEnabled())
        return;
    // The callback holds this window's pointer, so the window must outlive the transfer; done()
    // refuses to close while the panel is locked.
    m_transfers.UploadFrom(slot, [this](bool enabled) { setPanelEnabled(enabled); });
    applyEnablingRule();
    // A button that is disabled while focused loses the focus, so it is given back to the list for
    // the keyboard to go on working.
    ControllersList->setFocus(Qt::OtherFocusReason);
}

// Follows the same steps as uploadSelected, but tests its own button.
void TDisplayControllersForm::reprogramSelected()
{
    const int slot = selectedSlot();
    if (slot < 0 || m_operationRunning || !ReprogramButton->isEnabled())
        return;
    m_transfers.Reprogram(slot, [this](bool enabled) { setPanelEnabled(enabled); });
    applyEnablingRule();
    ControllersList->setFocus(Qt::OtherFocusReason);
}

// Centres the visible buttons as one row. If four buttons totalled 400 pixels in a panel of 520,
// room would be 120 / 3 = 40, the gap stays at 17 and the row starts at (520 - 400 - 51) / 2 = 34.
// At 430 pixels room is 10, so the gap becomes 10 and the row starts at 0.
void TDisplayControllersForm::FormResize()
{
    const std::array<QPushButton *, 5> all{UploadFromButton, ReprogramButton, EditButton, DoorRolesButton,
                                           CloseButton};
    int widths = 0;
    int count = 0;
    for (const QPushButton *b : all) {
        // isHidden() and not isVisible(): the constructor calls this before the window is shown,
        // when no button counts as visible yet.
        if (!b->isHidden()) {
            widths += b->width();
            ++count;
        }
    }
    // The gaps shrink before the row runs off the narrowest window.
    const int room = (ButtonPanel->width() - widths) / std::max(1, count - 1);
    // Never wider than ButtonGap and never under 2 pixels, so neighbouring buttons do not touch.
    const int gap = std::max(2, std::min(ButtonGap, room));
    int left = (ButtonPanel->width() - widths - (count - 1) * gap) / 2;
    const int top = (ButtonPanel->height() - ListButtonSize.height()) / 2;
    for (QPushButton *b : all) {
        if (b->isHidden())
            continue;
        b->move(left, top);
        left += b->width() + gap;
    }
}

// Opens the menu at the selected row, since the mouse may be anywhere when the menu key is used.
void TDisplayControllersForm::popupForKeyboard()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    applyEnablingRule();
    // Right-aligned at the row's right end (or the list's, if the row is
    // wider), halfway down the row.
    const QRect first = ControllersList->visualRect(m_model->index(row, 0));
    // visualRect() answers in viewport coordinates, which is why the point is mapped to the screen
    // through the viewport and not the list. With the row ending at 469, a viewport of 500 and a
    // menu 120 wide, the menu's left edge is at 349.
    const QRect last = ControllersList->visualRect(m_model->index(row, ControllersModel::ColumnCount - 1));
    const int right = std::min(last.right(), ControllersList->viewport()->width());
    const QPoint at(right - ControllersPopupMenu->sizeHint().width(), first.center().y());
    ControllersPopupMenu->popup(ControllersList->viewport()->mapToGlobal(at));
}

bool TDisplayControllersForm::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed; false lets the panel handle it as usual.
    if (watched == ButtonPanel && event->type() == QEvent::Resize) {
        FormResize();
        return false;
    }
    if (watched != ControllersList && watched != ControllersList->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ContextMenu: {
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // The keyboard's menu key opens the menu on its release (below); a
        // right click only when no key was pressed in the list since the
        // last mouse release, and never without a row.
        if (menuEvent->reason() != QContextMenuEvent::Keyboard && m_popupAllowed && selectedRow() >= 0 &&
            !m_operationRunning) {
            applyEnablingRule();
            ControllersPopupMenu->popup(menuEvent->globalPos());
        }
        // Swallowed whether or not the menu was opened, so a context event from the menu key
        // cannot open it a second time beside the key release.
        return true;
    }
    case QEvent::KeyPress:
        m_popupAllowed = false;
        break;
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A held key can send repeated releases; these are skipped so that the menu opens once, on
        // the real one.
        if (key->key() == Qt::Key_Menu && !key->isAutoRepeat() && !m_operationRunning)
            popupForKeyboard();
        break;
    }
    case QEvent::MouseButtonRelease:
        m_popupAllowed = selectedRow() >= 0;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// The counterpart of the constructor's reading: width() and height() are the sizes resize() takes,
// without the window frame, so the window does not grow from one opening to the next.
void TDisplayControllersForm::storeGeometry()
{
    m_state.ControllersWindow.Width = width();
    m_state.ControllersWindow.Height = height();
    for (int column = 0; column < ControllersModel::ColumnCount; ++column)
        m_state.ControllersColumns[size_t(column)] = ControllersList->header()->sectionSize(column);
}

// Every way of closing passes here, with result telling accept from reject. Returning early leaves
// the window open and its geometry unstored.
void TDisplayControllersForm::done(int result)
{
    // An upload or reprogram waits on the line inside this window: it stays
    // until the answer is in.
    if (m_operationRunning)
        return;
    storeGeometry();
    QDialog::done(result);
}

// The window lives on the stack, so the pointer given to opened is good only until the second
// call, with nullptr, which comes after exec() and before the window is destroyed. A caller that
// keeps the pointer must drop it then.
void TDisplayControllersForm::run(AppState &state, SiteData &site, MessageService &messages,
                                  ControllerTransfers &transfers, Hooks hooks, QWidget *owner,
                                  const std::function<void(TDisplayControllersForm *)> &opened)
{
    TDisplayControllersForm window(state, site, messages, transfers, std::move(hooks), owner);
    centreOverOwner(&window, owner);
    if (opened)
        opened(&window);
    window.exec();
    if (opened)
        opened(nullptr);
}

} // namespace kvr
