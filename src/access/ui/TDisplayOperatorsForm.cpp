/*
 * Shows the operators in a sortable list and lets the user add, edit and delete them. Buttons,
 * popup menu, double click and the Insert and Delete keys end in the same click handlers, which
 * change the operator list or one operator, bring the model in line and then save. The editor
 * finds its target through AppState::EditedOperator. Every change of selection applies the level
 * rule again to buttons and menu items. Window and column sizes are read from AppState when the
 * window is built and written back when it closes.
 */
#include "access/ui/TDisplayOperatorsForm.h"

#include "common/ColourRef.h"
#include "access/LevelRule.h"
#include "access/OperatorButtonLayout.h"
#include "access/OperatorList.h"
#include "access/OperatorsModel.h"
#include "access/ui/TEditOperatorForm.h"
#include "common/ui/DialogPlacement.h"
#include "common/ui/ListWindowLayout.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

namespace kvr {

TDisplayOperatorsForm::TDisplayOperatorsForm(AppState &state, SiteData &site, MessageService &messages,
                                             std::function<void()> save, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_state(state),
      m_site(site), m_messages(messages), m_save(std::move(save))
{
    setObjectName(QStringLiteral("TDisplayOperatorsForm"));
    setWindowTitle(QStringLiteral("Operators"));
    setMinimumSize(195, 270);
    setSizeGripEnabled(false);

    // The handlers set EditedOperator and then call this runner, which tells them only whether the
    // editor ended with OK.
    m_runEditor = [this](const QString &caption) {
        return TEditOperatorForm::run(caption, m_state, m_site, m_messages, this);
    };

    m_model = new OperatorsModel(m_state, m_site, this);
    OperatorsList = new QTreeView(this);
    OperatorsList->setObjectName(QStringLiteral("OperatorsList"));
    OperatorsList->setModel(m_model);
    OperatorsList->setRootIsDecorated(false);
    OperatorsList->setItemsExpandable(false);
    OperatorsList->setUniformRowHeights(true);
    OperatorsList->setAllColumnsShowFocus(true);
    OperatorsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    OperatorsList->setSelectionMode(QAbstractItemView::SingleSelection);
    OperatorsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = OperatorsList->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Matches the order a new model starts with, by number and ascending; the arrow is only
    // display and sorts nothing here.
    header->setSortIndicator(OperatorsModel::NoColumn, Qt::AscendingOrder);
    header->resizeSection(OperatorsModel::NoColumn, 40);
    header->resizeSection(OperatorsModel::NameColumn, 220);
    header->resizeSection(OperatorsModel::LevelColumn, 50);
    QPalette palette = OperatorsList->palette();
    palette.setColor(QPalette::Base, colourFromRef(m_state.Colours[BackgroundColour]));
    palette.setColor(QPalette::Text, colourFromRef(m_state.Colours[MainTextColour]));
    OperatorsList->setPalette(palette);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto makeButton = [this](const QString &name, const QString &text, const QString &hint) {
        auto *button = new QPushButton(text, ButtonPanel);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setFixedSize(ListButtonSize);
        return button;
    };
    NewButton = makeButton(QStringLiteral("NewButton"), QStringLiteral("&New"),
                           QStringLiteral("Add a new operator (Ins)"));
    EditButton = makeButton(QStringLiteral("EditButton"), QStringLiteral("&Edit"),
                            QStringLiteral("Edit selected operator (Enter)"));
    EditButton->setDefault(true);
    DeleteButton = makeButton(QStringLiteral("DeleteButton"), QStringLiteral("&Delete"),
                              QStringLiteral("Delete selected operator (Del)"));
    CloseButton = makeButton(QStringLiteral("CloseButton"), QStringLiteral("&Close"),
                             QStringLiteral("Close operators window (Esc)"));

    OperatorPopupMenu = new QMenu(this);
    OperatorPopupMenu->setObjectName(QStringLiteral("OperatorPopupMenu"));
    EditMenuItem = OperatorPopupMenu->addAction(QStringLiteral("&Edit"));
    EditMenuItem->setObjectName(QStringLiteral("EditMenuItem"));
    OperatorPopupMenu->setDefaultAction(EditMenuItem);
    OperatorPopupMenu->addSeparator();
    DeleteMenuItem = OperatorPopupMenu->addAction(QStringLiteral("&Delete"));
    DeleteMenuItem->setObjectName(QStringLiteral("DeleteMenuItem"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(OperatorsList, 1);
    layout->addWidget(ButtonPanel);
    ButtonPanel->setFixedHeight(OperatorButtonLayout::OneRowHeight);
    // The panel is watched for resizing. The list and its viewport are both watched because key
    // presses go to the list while mouse context menus arrive at the viewport.
    ButtonPanel->installEventFilter(this);
    OperatorsList->installEventFilter(this);
    OperatorsList->viewport()->installEventFilter(this);

    connect(NewButton, &QPushButton::clicked, this, &TDisplayOperatorsForm::NewButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TDisplayOperatorsForm::EditButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TDisplayOperatorsForm::DeleteButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditMenuItem, &QAction::triggered, this, &TDisplayOperatorsForm::EditButtonClick);
    connect(DeleteMenuItem, &QAction::triggered, this, &TDisplayOperatorsForm::DeleteButtonClick);
    connect(OperatorsList, &QAbstractItemView::doubleClicked, this, [this] {
        if (EditMenuItem->isEnabled())
            EditButtonClick();
    });
    connect(OperatorsList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TDisplayOperatorsForm::applyEnablingRule);
    // The model picks the new order from the clicked column, and the arrow is then set from the
    // model so that it shows the order the rows really have.
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int section) {
        m_model->sortBy(section);
        header->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
    });
    auto *resort = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(resort, &QShortcut::activated, this, [this] { m_model->resort(); });

    // Sizes remembered from the last time; 0 keeps the designed value.
    resize(m_state.OperatorsWindow.Width > 0 ? m_state.OperatorsWindow.Width : 340,
           m_state.OperatorsWindow.Height > 0 ? m_state.OperatorsWindow.Height : 300);
    for (int column = 0; column < OperatorsModel::ColumnCount; ++column) {
        // A stored 0 leaves the width set above: with 0, 260 and 0 stored, the columns come out at
        // 40, 260 and 50.
        if (const int width = m_state.OperatorsColumns[size_t(column)]; width > 0)
            header->resizeSection(column, width);
    }

    // Does nothing on an empty list. No selection signal comes then, so the rule is applied by
    // hand below to disable Edit and Delete.
    selectRow(0);
    OperatorsList->setFocus(Qt::OtherFocusReason);
    applyEnablingRule();
    FormResize();
}

// Single selection allows one row at most, so the first is the one. -1 stands for none, and
// callers test for it or for a null operator.
int TDisplayOperatorsForm::selectedRow() const
{
    const QModelIndexList rows = OperatorsList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

Operator *TDisplayOperatorsForm::selectedOperator() const
{
    return m_model->operatorAt(selectedRow());
}

void TDisplayOperatorsForm::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    OperatorsList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
}

// Both flags come out false without a selected row, before the level rule is asked, since the rule
// takes the operator by reference. This runs on each selection change and again after an edit or a
// deletion, when the answer can differ although nobody picked another row.
void TDisplayOperatorsForm::applyEnablingRule()
{
    const Operator *row = selectedOperator();
    const bool edit = row && LevelRule::canEdit(m_state.CurrentOperator, *row);
    const bool del = row && LevelRule::canDelete(m_state.CurrentOperator, *row);
    EditButton->setEnabled(edit);
    EditMenuItem->setEnabled(edit);
    DeleteButton->setEnabled(del);
    DeleteMenuItem->setEnabled(del);
}

void TDisplayOperatorsForm::save()
{
    if (m_save)
        m_save();
}

void TDisplayOperatorsForm::EditButtonClick()
{
    const int row = selectedRow();
    Operator *op = m_model->operatorAt(row);
    // The rule is checked again here, not only through the button state.
    if (!op || !EditButton->isEnabled() || !LevelRule::canEdit(m_state.CurrentOperator, *op))
        return;
    // The editor reads its target from here, so this must come before the runner is called.
    m_state.EditedOperator = op;
    const QString caption =
        op->Level == 3 ? QStringLiteral("Edit Operator Code") : QStringLiteral("Edit Operator");
    if (m_runEditor(caption)) {
        m_model->refreshRow(row);
        // The edit may have changed a level, and with it what the logged-in operator may do to
        // this row.
        applyEnablingRule();
        save();
    }
    OperatorsList->setFocus(Qt::OtherFocusReason);
}

void TDisplayOperatorsForm::NewButtonClick()
{
    // The new operator joins the list before the editor opens, because the editor works on an
    // existing operator. The model gets its row only after OK, so a cancel has just the list to
    // undo.
    Operator &op = OperatorList::appendNew(m_site.Operators);
    m_state.EditedOperator = &op;
    if (m_runEditor(QStringLiteral("Edit Operator"))) {
        m_model->appendRow(&op);
        save();
    } else {
        // Cleared before the removal so that EditedOperator does not go on pointing at an operator
        // that has left the list.
        m_state.EditedOperator = nullptr;
        OperatorList::remove(m_site.Operators, &op);
    }
    OperatorsList->setFocus(Qt::OtherFocusReason);
}

void TDisplayOperatorsForm::DeleteButtonClick()
{
    const int row = selectedRow();
    Operator *op = m_model->operatorAt(row);
    if (!op || !LevelRule::canDelete(m_state.CurrentOperator, *op))
        return;
    const QString question =
        QStringLiteral("Are you sure you want to delete operator '") + op->Name + QStringLiteral("'?");
    if (m_messages.askYesNo(QStringLiteral("Confirm Delete"), question, MsgIcon::Question, true)) {
        // An earlier edit may have left this operator in EditedOperator, and that pointer must not
        // outlive its place in the list.
        if (m_state.EditedOperator == op)
            m_state.EditedOperator = nullptr;
        // Out of the list first: the row numbers are taken from it.
        OperatorList::remove(m_site.Operators, op);
        m_model->removeOperatorRow(row);
        // The selection may have moved to another row or be empty now, so the buttons are set
        // afresh.
        applyEnablingRule();
        save();
    }
    OperatorsList->setFocus(Qt::OtherFocusReason);
}

void TDisplayOperatorsForm::FormResize()
{
    const OperatorButtonLayout layout = OperatorButtonLayout::place(ButtonPanel->width(), ListButtonSize);
    const std::array<QPushButton *, 4> buttons{NewButton, EditButton, DeleteButton, CloseButton};
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->move(layout.positions[i]);
    // A new height brings another resize event, which the filter turns into a second call; by then
    // the height fits and the chain ends.
    if (ButtonPanel->height() != layout.panelHeight)
        ButtonPanel->setFixedHeight(layout.panelHeight);
}

void TDisplayOperatorsForm::popupForKeyboard()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    applyEnablingRule();
    // Right-aligned at the row's right end (or the list's, if the row is
    // wider), halfway down the row.
    const QRect first = OperatorsList->visualRect(m_model->index(row, 0));
    const QRect last = OperatorsList->visualRect(m_model->index(row, OperatorsModel::ColumnCount - 1));
    // Unscrolled and with the designed widths, a row ends at 40 + 220 + 50 - 1 = 309. In a
    // viewport 300 wide the smaller value 300 counts, and a menu 100 wide then starts at x = 200.
    const int right = std::min(last.right(), OperatorsList->viewport()->width());
    const QPoint at(right - OperatorPopupMenu->sizeHint().width(), first.center().y());
    OperatorPopupMenu->popup(OperatorsList->viewport()->mapToGlobal(at));
}

bool TDisplayOperatorsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ButtonPanel && event->type() == QEvent::Resize) {
        FormResize();
        return false;
    }
    if (watched == OperatorsList || watched == OperatorsList->viewport()) {
        if (event->type() == QEvent::ContextMenu) {
            auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            // A request from the keyboard has no click to go by, so the menu is placed by the
            // selected row; any other request opens it at the event's own position.
            if (menuEvent->reason() == QContextMenuEvent::Keyboard) {
                popupForKeyboard();
            } else if (selectedRow() >= 0) {
                applyEnablingRule();
                OperatorPopupMenu->popup(menuEvent->globalPos());
            }
            // With no row selected there is no menu at all.
            return true;
        }
        if (watched == OperatorsList && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
                NewButtonClick();
                return true;
            }
            // The key is swallowed even while Delete is disabled, so the list does not see it;
            // with a modifier held it passes on.
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
                if (DeleteButton->isEnabled())
                    DeleteButtonClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDisplayOperatorsForm::storeGeometry()
{
    m_state.OperatorsWindow.Width = width();
    m_state.OperatorsWindow.Height = height();
    for (int column = 0; column < OperatorsModel::ColumnCount; ++column)
        m_state.OperatorsColumns[size_t(column)] = OperatorsList->header()->sectionSize(column);
}

// Accepting, rejecting, Esc and the window's close button all come through done() in QDialog, so
// the sizes are stored here for each way of closing.
void TDisplayOperatorsForm::done(int result)
{
    storeGeometry();
    QDialog::done(result);
}

// The window lives on the stack and exec() blocks until it closes; done() has stored its sizes by
// then, and the caller has nothing to free.
void TDisplayOperatorsForm::run(AppState &state, SiteData &site, MessageService &messages,
                                std::function<void()> save, QWidget *owner)
{
    TDisplayOperatorsForm window(state, site, messages, std::move(save), owner);
    centreOverOwner(&window, owner);
    window.exec();
}

} // namespace kvr
