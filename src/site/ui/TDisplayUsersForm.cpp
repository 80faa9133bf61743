/*
 * Shows the users in a sortable list and lets the operator edit, add, delete, import, export and
 * print them. Menu, buttons, popup, keys and double click lead to the same few handlers; edit and
 * delete first wait for the logger line, then act on the slot selected at that moment. Changes go
 * through UserUpdate into the site data, after which the model is told to refresh the slot. Rows
 * move when sorted, so the code identifies a user by slot and converts to a row only to address
 * the view. Window size and column widths are taken from AppState on opening and put back in
 * done().
 */
#include "site/ui/TDisplayUsersForm.h"

#include "common/ColourRef.h"
#include "common/ui/ListWindowLayout.h"
#include "site/UserFiles.h"
#include "site/UserUpdate.h"
#include "site/UsersModel.h"
#include "site/ui/TEditUserForm.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {
constexpr int ButtonGap = 17;
// Default widths of the "No", "Name" and "Code" columns, used when no width is stored.
constexpr std::array<int, 3> DesignColumns{30, 150, 80};

} // namespace

TDisplayUsersForm::TDisplayUsersForm(AppState &state, SiteData &site, MessageService &messages,
                                     FileDialogs &dialogs, UserUpdate &update, Hooks hooks, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_state(state), m_site(site),
      m_messages(messages), m_update(update), m_hooks(std::move(hooks))
{
    setObjectName(u"TDisplayUsersForm"_s);
    setWindowTitle(u"Users"_s);
    setMinimumSize(398, 200);
    // Takes the hook from m_hooks because the hooks parameter has already been moved from.
    m_files = std::make_unique<UserFiles>(site, state, dialogs, messages, m_hooks.writeSavePath);

    MainMenu = new QMenuBar(this);
    FileMenu = MainMenu->addMenu(u"&File"_s);
    FileMenu->setObjectName(u"FileMenu"_s);
    auto addItem = [this](const char *name, const QString &text, const QKeySequence &keys) {
        QAction *a = FileMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        // The shortcuts work in the whole window, also while the list has the focus.
        a->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the window as well ties its shortcut to the window and not just to
        // the menu.
        addAction(a);
        return a;
    };
    SaveMenuItem = addItem("SaveMenuItem", u"&Save"_s, QKeySequence(Qt::CTRL | Qt::Key_S));
    ExportMenuItem = addItem("ExportMenuItem", u"E&xport"_s, QKeySequence(Qt::CTRL | Qt::Key_X));
    ImportMenuItem = addItem("ImportMenuItem", u"&Import"_s, QKeySequence(Qt::CTRL | Qt::Key_I));
    FileMenu->addSeparator();
    PrintMenuItem = addItem("PrintMenuItem", u"&Print Users"_s, QKeySequence(Qt::CTRL | Qt::Key_P));
    PrinterSetupMenuItem = addItem("PrinterSetupMenuItem", u"P&rinter Setup"_s, QKeySequence());
    FileMenu->addSeparator();
    CloseMenuItem = addItem("CloseMenuItem", u"&Close"_s, QKeySequence(Qt::Key_Escape));

    // The model must be set before the selection signal is connected further down, because
    // setModel() gives the view a new selection model.
    m_model = new UsersModel(site, state.DisplayFont, this);
    UsersListView = new QTreeView(this);
    UsersListView->setObjectName(u"UsersListView"_s);
    UsersListView->setModel(m_model);
    UsersListView->setRootIsDecorated(false);
    UsersListView->setItemsExpandable(false);
    UsersListView->setUniformRowHeights(true);
    UsersListView->setAllColumnsShowFocus(true);
    UsersListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    UsersListView->setSelectionMode(QAbstractItemView::SingleSelection);
    UsersListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UsersListView->setFont(state.DisplayFont);
    QPalette palette = UsersListView->palette();
    palette.setColor(QPalette::Base, colourFromRef(state.Colours[BackgroundColour]));
    palette.setColor(QPalette::Text, colourFromRef(state.Colours[MainTextColour]));
    // Selection stays visible when the list loses the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    UsersListView->setPalette(palette);
    QHeaderView *header = UsersListView->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    // Only the arrow is switched on here, not the view's own sorting; UsersListViewColumnClick
    // does the sorting, so the model's rule for repeated clicks applies.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(UsersModel::NoColumn, Qt::AscendingOrder);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(u"ButtonPanel"_s);
    ButtonPanel->setFixedHeight(ListButtonPanelHeight);
    // The buttons get a fixed size and no layout; ButtonPanelResize places them whenever the panel
    // changes size.
    auto makeButton = [this](const char *name, const QString &text, const QString &hint) {
        auto *button = new QPushButton(text, ButtonPanel);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(hint);
        button->setFixedSize(ListButtonSize);
        return button;
    };
    EditButton = makeButton("EditButton", u"&Edit"_s, u"Edit selected user (Enter)"_s);
    // Makes Enter trigger Edit when the focus is somewhere that does not handle the key itself.
    EditButton->setDefault(true);
    NewButton = makeButton("NewButton", u"&New"_s, u"New user"_s);
    DeleteButton = makeButton("DeleteButton", u"&Delete"_s, u"Delete selected user (Del)"_s);
    CloseButton = makeButton("CloseButton", u"&Close"_s, u"Close users window (Esc)"_s);

    UsersPopupMenu = new QMenu(this);
    UsersPopupMenu->setObjectName(u"UsersPopupMenu"_s);
    EditMenuItem = UsersPopupMenu->addAction(u"&Edit"_s);
    EditMenuItem->setObjectName(u"EditMenuItem"_s);
    UsersPopupMenu->setDefaultAction(EditMenuItem);
    UsersPopupMenu->addSeparator();
    DeleteMenuItem = UsersPopupMenu->addAction(u"&Delete"_s);
    DeleteMenuItem->setObjectName(u"DeleteMenuItem"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(UsersListView, 1);
    layout->addWidget(ButtonPanel);
    ButtonPanel->installEventFilter(this);
    // The list and its viewport are both watched: key presses go to the list, which has the focus,
    // while mouse events go to the viewport.
    UsersListView->installEventFilter(this);
    UsersListView->viewport()->installEventFilter(this);

    connect(SaveMenuItem, &QAction::triggered, this, &TDisplayUsersForm::SaveMenuItemClick);
    connect(ExportMenuItem, &QAction::triggered, this, &TDisplayUsersForm::ExportMenuItemClick);
    connect(ImportMenuItem, &QAction::triggered, this, &TDisplayUsersForm::ImportMenuItemClick);
    connect(PrintMenuItem, &QAction::triggered, this, &TDisplayUsersForm::PrintMenuItemClick);
    connect(PrinterSetupMenuItem, &QAction::triggered, this, &TDisplayUsersForm::PrinterSetupMenuItemClick);
    connect(CloseMenuItem, &QAction::triggered, this, &QDialog::reject);
    connect(EditButton, &QPushButton::clicked, this, &TDisplayUsersForm::EditMenuItemClick);
    connect(NewButton, &QPushButton::clicked, this, &TDisplayUsersForm::NewUserButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TDisplayUsersForm::DeleteMenuItemClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditMenuItem, &QAction::triggered, this, &TDisplayUsersForm::EditMenuItemClick);
    connect(DeleteMenuItem, &QAction::triggered, this, &TDisplayUsersForm::DeleteMenuItemClick);
    // A double click does not look at the menu item's state by itself, so it is tested here.
    connect(UsersListView, &QAbstractItemView::doubleClicked, this, [this] {
        if (EditMenuItem->isEnabled())
            EditMenuItemClick();
    });
    connect(UsersListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TDisplayUsersForm::UsersListViewSelectItem);
    connect(header, &QHeaderView::sectionClicked, this, &TDisplayUsersForm::UsersListViewColumnClick);
    auto *resort = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // The sort arrow needs no update, as the column and direction stay the same.
    connect(resort, &QShortcut::activated, this, [this] { m_model->resort(); });

    applyStoredGeometry();
    // Slot 0 is also row 0 here because the new model is still in slot order.
    selectSlot(0);
    UsersListView->setFocus(Qt::OtherFocusReason);
    // Sets the buttons once explicitly, so their first state does not depend on a selection
    // signal.
    UsersListViewSelectItem();
}

// Defined here, where UserFiles.h is included, because destroying the owned UserFiles needs its
// full type.
TDisplayUsersForm::~TDisplayUsersForm() = default;

// A stored size of 0 or less counts as not set: width 0 and height 500 open the window at 560 by
// 500. The column widths follow the same rule.
void TDisplayUsersForm::applyStoredGeometry()
{
    QHeaderView *header = UsersListView->header();
    const QSize design(560, 420);
    resize(m_state.UsersWindow.Width > 0 ? m_state.UsersWindow.Width : design.width(),
           m_state.UsersWindow.Height > 0 ? m_state.UsersWindow.Height : design.height());
    for (int c = 0; c < 3; ++c) {
        const int stored = m_state.UsersColumns[size_t(c)];
        header->resizeSection(c, stored > 0 ? stored : DesignColumns[size_t(c)]);
    }
    const QList<DoorColumn> &doors = m_model->doorColumns().columns();
    for (qsizetype d = 0; d < doors.size(); ++d) {
        // Widths are stored under the door's settings index and not its position in the list, so a
        // door finds its own width again when other doors come or go.
        const int stored = m_state.UsersOutputColumns[size_t(doors[d].settingsIndex())];
        header->resizeSection(UsersModel::FirstDoorColumn + int(d),
                              stored > 0 ? stored : DoorColumns::DefaultWidth);
    }
}

// Only fills m_state; it must use the same indexes as applyStoredGeometry, or widths would move to
// other columns.
void TDisplayUsersForm::storeGeometry()
{
    m_state.UsersWindow.Width = width();
    m_state.UsersWindow.Height = height();
    QHeaderView *header = UsersListView->header();
    for (int c = 0; c < 3; ++c)
        m_state.UsersColumns[size_t(c)] = header->sectionSize(c);
    // A door without a column keeps the width it had.
    const QList<DoorColumn> &doors = m_model->doorColumns().columns();
    for (qsizetype d = 0; d < doors.size(); ++d)
        m_state.UsersOutputColumns[size_t(doors[d].settingsIndex())] =
            header->sectionSize(UsersModel::FirstDoorColumn + int(d));
}

// Closing by button, menu, Escape or title bar goes through reject() to here, so the geometry is
// kept however the window is closed.
void TDisplayUsersForm::done(int result)
{
    storeGeometry();
    QDialog::done(result);
}

// Single selection allows one row at most. The row is translated through the model because after a
// sort row 0 need not be slot 0; -1 means nothing is selected.
int TDisplayUsersForm::selectedSlot() const
{
    const QModelIndexList rows = UsersListView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : m_model->slotAt(rows.first().row());
}

void TDisplayUsersForm::selectSlot(int slot)
{
    const int row = m_model->rowOfSlot(slot);
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row, 0);
    // Sets the current index and the selection together, so that arrow keys continue from this row
    // and the whole row is marked. A change of selection also updates the buttons through
    // UsersListViewSelectItem.
    UsersListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
    UsersListView->scrollTo(index);
}

// Deleting depends on the name alone: a slot with a code but no name cannot be deleted here. Call
// it after any change to a name, since the selection signal does not fire when only the data
// changes.
void TDisplayUsersForm::applyDeleteRule()
{
    const int slot = selectedSlot();
    const bool named = slot >= 0 && !m_site.Users[size_t(slot)].Name.isEmpty();
    DeleteButton->setEnabled(named);
    DeleteMenuItem->setEnabled(named);
}

void TDisplayUsersForm::UsersListViewSelectItem()
{
    const bool selected = selectedSlot() >= 0;
    EditButton->setEnabled(selected);
    EditMenuItem->setEnabled(selected);
    applyDeleteRule();
}

void TDisplayUsersForm::UsersListViewColumnClick(int column)
{
    m_model->sortBy(column);
    // The arrow is set from the model's state, so it shows the order the rows really have.
    UsersListView->header()->setSortIndicator(m_model->sortColumn(),
                                              m_model->descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    const int slot = selectedSlot();
    // The selection has moved with its slot, possibly out of sight, so the list scrolls after it.
    if (slot >= 0)
        UsersListView->scrollTo(m_model->index(m_model->rowOfSlot(slot), 0));
}

void TDisplayUsersForm::ButtonPanelResize()
{
    // A centred group, 17 pixels apart.
    const std::array<QPushButton *, 4> buttons{EditButton, NewButton, DeleteButton, CloseButton};
    int total = 0;
    for (QPushButton *b : buttons)
        total += b->width();
    // Four buttons have three gaps, 51 pixels. With buttons 75 wide in a panel of 560, x starts at
    // (560 - 300 - 51) / 2 = 104 and the next ones follow at 196, 288 and 380. In a panel too
    // narrow for the group x is held at 0, so the first button stays visible.
    int x = std::max(0, (ButtonPanel->width() - total - 3 * ButtonGap) / 2);
    const int y = (ButtonPanel->height() - ListButtonSize.height()) / 2;
    for (QPushButton *b : buttons) {
        b->move(x, y);
        x += b->width() + ButtonGap;
    }
}

// Disabling the panel leaves each button's own state alone, so a Delete button that was off is
// still off afterwards. Calls must come in pairs, true before the command and false after it.
void TDisplayUsersForm::setCommandRunning(bool running)
{
    // No second change may start while the logger works on this one.
    ButtonPanel->setEnabled(!running);
    UsersListView->setEnabled(!running);
    FileMenu->setEnabled(!running);
    // The actions also belong to the window, so disabling the menu alone would leave their
    // shortcuts working.
    for (QAction *a : FileMenu->actions())
        a->setEnabled(!running);
}

// Disabling the list or opening a dialog takes the focus away, and the list's keys work only while
// it has the focus.
void TDisplayUsersForm::backToList()
{
    UsersListView->setFocus(Qt::OtherFocusReason);
}

void TDisplayUsersForm::EditMenuItemClick()
{
    // Opened in the middle of an exchange, the editor would hold that
    // exchange up beneath it and its own command would be refused.
    m_update.whenLineFree(this, [this] { editSelected(); });
}

// May run some time after the click, so the selection is read now. isEnabled() is also false while
// the whole button panel is disabled, which keeps a second edit from starting during a command.
void TDisplayUsersForm::editSelected()
{
    const int slot = selectedSlot();
    if (slot < 0 || !EditButton->isEnabled())
        return;
    // Without the hook the box for updating the controllers starts checked.
    const bool checked =
        m_hooks.readUpdateControllersChecked ? m_hooks.readUpdateControllersChecked() : true;
    TEditUserForm editor(m_site, m_messages, slot, m_state.Online, checked, this);
    // Centred over the main window, like every dialog of the program.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : this;
    const QRect main = owner->frameGeometry();
    // An owner at left 100 and 1000 wide puts an editor 400 wide at 100 + 300 = 400. Results below
    // 0 are raised to 0, so the title bar is not pushed off the top or left edge.
    editor.move(std::max(0, main.left() + (main.width() - editor.width()) / 2),
                std::max(0, main.top() + (main.height() - editor.height()) / 2));
    // The hook, when set, stands in for the modal exec() and decides whether the edit counts as
    // accepted.
    const bool ok = m_hooks.runEditor ? m_hooks.runEditor(editor) : editor.exec() == QDialog::Accepted;
    if (ok) {
        // Kept in a local so that the controls are released after the command even if the online
        // state changes while it runs.
        const bool online = m_state.Online;
        if (online)
            setCommandRunning(true);
        (void)m_update.storeEdit(slot, editor.edit(), editor.updateControllers());
        if (online)
            setCommandRunning(false);
        // The result of storeEdit is not needed: the slot holds the new values or, after a failed
        // command, the old ones, and the row is filled from whichever is there.
        m_model->refreshSlot(slot);
        // The edit may have given the slot a name or taken it away without any change of
        // selection.
        applyDeleteRule();
        // The choice is remembered only after OK; a cancelled editor leaves the setting as it was.
        if (m_hooks.writeUpdateControllersChecked)
            m_hooks.writeUpdateControllersChecked(editor.UpdateControllersCheckBox->isChecked());
    }
    backToList();
}

void TDisplayUsersForm::DeleteMenuItemClick()
{
    m_update.whenLineFree(this, [this] { deleteSelected(); });
}

// Like editSelected, checks again when the line is free, as the selection or the name may have
// changed while waiting.
void TDisplayUsersForm::deleteSelected()
{
    const int slot = selectedSlot();
    if (slot < 0 || !DeleteButton->isEnabled())
        return;
    // After a refusal or a failed command the slot is unchanged, so neither the row nor the
    // buttons need an update.
    if (m_update.deleteUser(slot) == UserUpdate::Result::Stored) {
        m_model->refreshSlot(slot);
        // The row stays selected, so no selection signal would switch these off for the emptied
        // slot.
        DeleteButton->setEnabled(false);
        DeleteMenuItem->setEnabled(false);
    }
    backToList();
}

// When every slot has a name the loop runs out and nothing happens.
void TDisplayUsersForm::NewUserButtonClick()
{
    // The lowest slot without a name; a code alone does not make a user.
    for (int slot = 0; slot < UserCount; ++slot) {
        // With names in slots 0 to 2 and only a code in slot 3, slot 3 is taken.
        if (m_site.Users[size_t(slot)].Name.isEmpty()) {
            // Has to come before the edit, which works on the selected slot and needs the Edit
            // button enabled by the selection.
            selectSlot(slot);
            backToList();
            // Goes through the click handler and not straight to editSelected, so a new user waits
            // for the line as well.
            EditMenuItemClick();
            return;
        }
    }
}

void TDisplayUsersForm::SaveMenuItemClick()
{
    m_files->SaveMenuItemClick(*m_model);
    backToList();
}

void TDisplayUsersForm::ExportMenuItemClick()
{
    m_files->ExportMenuItemClick();
    backToList();
}

void TDisplayUsersForm::ImportMenuItemClick()
{
    if (m_files->ImportMenuItemClick(*m_model)) {
        // This moves only the arrow in the header; the order of the rows is left to the import,
        // which was given the model.
        UsersListView->header()->setSortIndicator(UsersModel::NoColumn, Qt::AscendingOrder);
        // The import can change the name in the selected slot without changing the selection, so
        // the buttons are set again.
        UsersListViewSelectItem();
    }
    backToList();
}

void TDisplayUsersForm::PrintMenuItemClick()
{
    // Printing is left to the hook; without one the menu item only returns the focus to the list.
    if (m_hooks.printUsers)
        m_hooks.printUsers(*m_model, this);
    backToList();
}

void TDisplayUsersForm::PrinterSetupMenuItemClick()
{
    if (m_hooks.printerSetup)
        m_hooks.printerSetup(this);
    backToList();
}

// Opened from the keyboard the menu has no mouse position, so a place is worked out from the
// selected row.
void TDisplayUsersForm::popupForKeyboard()
{
    const int slot = selectedSlot();
    if (slot < 0)
        return;
    applyDeleteRule();
    // Right-aligned at the row's right end (or the list's, if the row is
    // wider), halfway down the row.
    const int row = m_model->rowOfSlot(slot);
    const QRect first = UsersListView->visualRect(m_model->index(row, 0));
    const QRect last = UsersListView->visualRect(m_model->index(row, m_model->columnCount() - 1));
    // With a row ending at 900 in a viewport 560 wide, 560 is used, and a menu 100 wide then opens
    // at x = 460.
    const int right = std::min(last.right(), UsersListView->viewport()->width());
    const QPoint at(right - UsersPopupMenu->sizeHint().width(), first.center().y());
    // visualRect() gives viewport coordinates, so the point is mapped from the viewport and not
    // from the list.
    UsersPopupMenu->popup(UsersListView->viewport()->mapToGlobal(at));
}

// Places the buttons, opens the popup menu and handles the list's keys. Returning true keeps an
// event from its target; whatever is not handled goes on to QDialog.
bool TDisplayUsersForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ButtonPanel && event->type() == QEvent::Resize) {
        ButtonPanelResize();
        // Returning false lets the panel process its own resize as well.
        return false;
    }
    if (watched == UsersListView || watched == UsersListView->viewport()) {
        if (event->type() == QEvent::ContextMenu) {
            auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            if (menuEvent->reason() == QContextMenuEvent::Keyboard) {
                popupForKeyboard();
            } else if (selectedSlot() >= 0) {
                // The name may have changed since the row was selected, so the Delete entry is set
                // just before the menu opens.
                applyDeleteRule();
                UsersPopupMenu->popup(menuEvent->globalPos());
            }
            return true; // with no row selected there is no menu
        }
        if (watched == UsersListView && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // The keypad modifier is accepted so that Ins, Del and Enter on the number pad work
            // too; combinations such as Ctrl+Delete pass on to the list.
            if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
                if (key->key() == Qt::Key_Insert) {
                    NewUserButtonClick();
                    return true;
                }
                if (key->key() == Qt::Key_Delete) {
                    if (DeleteButton->isEnabled())
                        DeleteMenuItemClick();
                    // The key is consumed even when nothing can be deleted, so the list never sees
                    // it.
                    return true;
                }
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    EditMenuItemClick();
                    // Consumed here so that the same key press does not also reach the dialog's
                    // default button.
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Builds the window on the stack and blocks in exec() until it is closed, so the objects passed by
// reference need to live only as long as this call.
void TDisplayUsersForm::run(AppState &state, SiteData &site, MessageService &messages, FileDialogs &dialogs,
                            UserUpdate &update, Hooks hooks, QWidget *owner)
{
    TDisplayUsersForm window(state, site, messages, dialogs, update, std::move(hooks), owner);
    if (owner) {
        const QRect main = owner->window()->frameGeometry();
        // The constructor has already applied the stored size, so the centring uses the final
        // width and height.
        window.move(std::max(0, main.left() + (main.width() - window.width()) / 2),
                    std::max(0, main.top() + (main.height() - window.height()) / 2));
    }
    window.exec();
}

} // namespace kvr
