#include "access/ui/TDisplayOperatorsForm.h"

#include "access/LevelRule.h"
#include "access/OperatorButtonLayout.h"
#include "access/OperatorList.h"
#include "access/OperatorsModel.h"
#include "app/ui/DialogPlacement.h"
#include "access/ui/TEditOperatorForm.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

namespace kvr {

namespace {
constexpr QSize ButtonSize(75, 25);

QColor fromColourRef(uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}
} // namespace

TDisplayOperatorsForm::TDisplayOperatorsForm(AppState &state, SiteData &site, MessageService &messages,
                                             std::function<void()> save, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), state_(state), site_(site),
      messages_(messages), save_(std::move(save))
{
    setObjectName(QStringLiteral("TDisplayOperatorsForm"));
    setWindowTitle(QStringLiteral("Operators"));
    setMinimumSize(195, 270);
    setSizeGripEnabled(false);

    runEditor_ = [this](const QString &caption) {
        return TEditOperatorForm::run(caption, state_, site_, messages_, this);
    };

    model_ = new OperatorsModel(state_, site_, this);
    OperatorsList = new QTreeView(this);
    OperatorsList->setObjectName(QStringLiteral("OperatorsList"));
    OperatorsList->setModel(model_);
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
    header->setSortIndicator(OperatorsModel::NoColumn, Qt::AscendingOrder);
    header->resizeSection(OperatorsModel::NoColumn, 40);
    header->resizeSection(OperatorsModel::NameColumn, 220);
    header->resizeSection(OperatorsModel::LevelColumn, 50);
    QPalette palette = OperatorsList->palette();
    palette.setColor(QPalette::Base, fromColourRef(state_.Colours[BackgroundColour]));
    palette.setColor(QPalette::Text, fromColourRef(state_.Colours[MainTextColour]));
    OperatorsList->setPalette(palette);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto makeButton = [this](const QString &name, const QString &text, const QString &hint) {
        auto *button = new QPushButton(text, ButtonPanel);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setFixedSize(ButtonSize);
        return button;
    };
    NewButton = makeButton(QStringLiteral("NewButton"), QStringLiteral("&New"),
                           QStringLiteral("Edit selected operator (Enter)"));
    EditButton = makeButton(QStringLiteral("EditButton"), QStringLiteral("&Edit"),
                            QStringLiteral("Edit selected operator (Enter)"));
    EditButton->setDefault(true);
    DeleteButton = makeButton(QStringLiteral("DeleteButton"), QStringLiteral("&Delete"),
                              QStringLiteral("Delete selected operator (Del)"));
    CloseButton = makeButton(QStringLiteral("CloseButton"), QStringLiteral("&Close"),
                             QStringLiteral("Close operators windws (Esc)"));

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
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int section) {
        model_->sortBy(section);
        header->setSortIndicator(model_->sortColumn(), model_->sortOrder());
    });
    auto *resort = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(resort, &QShortcut::activated, this, [this] { model_->resort(); });

    // Sizes remembered from the last time; 0 keeps the designed value.
    resize(state_.OperatorsWindow.Width > 0 ? state_.OperatorsWindow.Width : 340,
           state_.OperatorsWindow.Height > 0 ? state_.OperatorsWindow.Height : 300);
    for (int column = 0; column < OperatorsModel::ColumnCount; ++column) {
        if (const int width = state_.OperatorsColumns[size_t(column)]; width > 0)
            header->resizeSection(column, width);
    }

    selectRow(0);
    OperatorsList->setFocus(Qt::OtherFocusReason);
    applyEnablingRule();
    FormResize();
}

int TDisplayOperatorsForm::selectedRow() const
{
    const QModelIndexList rows = OperatorsList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

Operator *TDisplayOperatorsForm::selectedOperator() const
{
    return model_->operatorAt(selectedRow());
}

void TDisplayOperatorsForm::selectRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex index = model_->index(row, 0);
    OperatorsList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
}

void TDisplayOperatorsForm::applyEnablingRule()
{
    const Operator *row = selectedOperator();
    const bool edit = row && LevelRule::canEdit(state_.CurrentOperator, *row);
    const bool del = row && LevelRule::canDelete(state_.CurrentOperator, *row);
    EditButton->setEnabled(edit);
    EditMenuItem->setEnabled(edit);
    DeleteButton->setEnabled(del);
    DeleteMenuItem->setEnabled(del);
}

void TDisplayOperatorsForm::save()
{
    if (save_)
        save_();
}

void TDisplayOperatorsForm::EditButtonClick()
{
    const int row = selectedRow();
    Operator *op = model_->operatorAt(row);
    // The rule is checked again here, not only through the button state.
    if (!op || !EditButton->isEnabled() || !LevelRule::canEdit(state_.CurrentOperator, *op))
        return;
    state_.EditedOperator = op;
    const QString caption =
        op->Level == 3 ? QStringLiteral("Edit Operator Code") : QStringLiteral("Edit Operator");
    if (runEditor_(caption)) {
        model_->refreshRow(row);
        applyEnablingRule();
        save();
    }
    OperatorsList->setFocus(Qt::OtherFocusReason);
}

void TDisplayOperatorsForm::NewButtonClick()
{
    Operator &op = OperatorList::appendNew(site_.Operators);
    state_.EditedOperator = &op;
    if (runEditor_(QStringLiteral("Edit Operator"))) {
        model_->appendRow(&op);
        save();
    } else {
        state_.EditedOperator = nullptr;
        OperatorList::remove(site_.Operators, &op);
    }
    OperatorsList->setFocus(Qt::OtherFocusReason);
}

void TDisplayOperatorsForm::DeleteButtonClick()
{
    const int row = selectedRow();
    Operator *op = model_->operatorAt(row);
    if (!op || !LevelRule::canDelete(state_.CurrentOperator, *op))
        return;
    const QString question =
        QStringLiteral("Are you sure you want to delete operator '") + op->Name + QStringLiteral("'?");
    if (messages_.askYesNo(QStringLiteral("Confirm Delete"), question, MsgIcon::Question, true)) {
        if (state_.EditedOperator == op)
            state_.EditedOperator = nullptr;
        // Out of the list first: the row numbers are taken from it.
        OperatorList::remove(site_.Operators, op);
        model_->removeOperatorRow(row);
        applyEnablingRule();
        save();
    }
    OperatorsList->setFocus(Qt::OtherFocusReason);
}

void TDisplayOperatorsForm::FormResize()
{
    const OperatorButtonLayout layout = OperatorButtonLayout::place(ButtonPanel->width(), ButtonSize);
    const std::array<QPushButton *, 4> buttons{NewButton, EditButton, DeleteButton, CloseButton};
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->move(layout.positions[i]);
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
    const QRect first = OperatorsList->visualRect(model_->index(row, 0));
    const QRect last = OperatorsList->visualRect(model_->index(row, OperatorsModel::ColumnCount - 1));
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
    state_.OperatorsWindow.Width = width();
    state_.OperatorsWindow.Height = height();
    for (int column = 0; column < OperatorsModel::ColumnCount; ++column)
        state_.OperatorsColumns[size_t(column)] = OperatorsList->header()->sectionSize(column);
}

void TDisplayOperatorsForm::done(int result)
{
    storeGeometry();
    QDialog::done(result);
}

void TDisplayOperatorsForm::run(AppState &state, SiteData &site, MessageService &messages,
                                std::function<void()> save, QWidget *owner)
{
    TDisplayOperatorsForm window(state, site, messages, std::move(save), owner);
    centreOverOwner(&window, owner);
    window.exec();
}

} // namespace kvr
