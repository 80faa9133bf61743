/*
 * Lays out the alarm table, the remark field and the buttons of one dialog, and turns the table's
 * selection into alarm ids. The constructor wires only the Close button; the others are public
 * members whose clicks are connected from outside. chosenIds() reads the selection afresh at each
 * call and looks the ids up in the same model the table shows.
 */
#include "alarms/ui/TAlarmListForm.h"

#include "alarms/AlarmListModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

using namespace Qt::StringLiterals;

namespace kvr {

// The model is held by reference and not owned, so it must outlive the form.
TAlarmListForm::TAlarmListForm(AlarmListModel &model, QWidget *parent) : QDialog(parent), m_model(model)
{
    setObjectName(u"AlarmListForm"_s);
    setWindowTitle(u"Alarms"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 420);

    auto *listLabel = new QLabel(u"&Alarms:"_s, this);
    AlarmList = new QTableView(this);
    AlarmList->setObjectName(u"AlarmList"_s);
    AlarmList->setModel(&model);
    AlarmList->setSelectionBehavior(QAbstractItemView::SelectRows);
    AlarmList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AlarmList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab must leave the table instead of moving from cell to cell, or the tab order set below
    // could not be walked from the list.
    AlarmList->setTabKeyNavigation(false);
    AlarmList->setWordWrap(false);
    AlarmList->verticalHeader()->hide();
    AlarmList->horizontalHeader()->setStretchLastSection(true);
    AlarmList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Set after setModel(), because the header has no sections to resize before that. The last
    // section stretches, so its width follows the window.
    const int widths[] = {140, 130, 85, 160, 260};
    for (int c = 0; c < 5; ++c)
        AlarmList->setColumnWidth(c, widths[c]);
    listLabel->setBuddy(AlarmList);

    auto *remarkLabel = new QLabel(u"&Remark:"_s, this);
    RemarkEdit = new QLineEdit(this);
    RemarkEdit->setObjectName(u"RemarkEdit"_s);
    RemarkEdit->setMaxLength(200);
    remarkLabel->setBuddy(RemarkEdit);

    AcknowledgeButton = new QPushButton(u"Ac&knowledge"_s, this);
    AcknowledgeButton->setObjectName(u"AcknowledgeButton"_s);
    // Enter in the remark field presses this button.
    AcknowledgeButton->setDefault(true);
    AcknowledgeAllButton = new QPushButton(u"Acknowledge A&ll"_s, this);
    AcknowledgeAllButton->setObjectName(u"AcknowledgeAllButton"_s);
    PrintButton = new QPushButton(u"&Print..."_s, this);
    PrintButton->setObjectName(u"PrintButton"_s);
    ExportCsvButton = new QPushButton(u"&Export CSV..."_s, this);
    ExportCsvButton->setObjectName(u"ExportCsvButton"_s);
    CloseButton = new QPushButton(u"&Close"_s, this);
    CloseButton->setObjectName(u"CloseButton"_s);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *remarkRow = new QHBoxLayout;
    remarkRow->addWidget(remarkLabel);
    remarkRow->addWidget(RemarkEdit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AcknowledgeButton);
    buttons->addWidget(AcknowledgeAllButton);
    buttons->addStretch();
    buttons->addWidget(PrintButton);
    buttons->addWidget(ExportCsvButton);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(AlarmList, 1);
    layout->addLayout(remarkRow);
    layout->addLayout(buttons);

    setTabOrder(AlarmList, RemarkEdit);
    setTabOrder(RemarkEdit, AcknowledgeButton);
    setTabOrder(AcknowledgeButton, AcknowledgeAllButton);
    setTabOrder(AcknowledgeAllButton, PrintButton);
    setTabOrder(PrintButton, ExportCsvButton);
    setTabOrder(ExportCsvButton, CloseButton);
    AlarmList->setFocus();
}

QList<qint64> TAlarmListForm::chosenIds() const
{
    // The selection comes in no promised order; the set sorts it and drops duplicates, so rows
    // picked as 4, 1, 2 give the ids of rows 1, 2, 4.
    std::set<int> rows;
    for (const QModelIndex &i : AlarmList->selectionModel()->selectedRows())
        rows.insert(i.row());
    // A Ctrl+click can clear the selection and leave a current row. With neither, the result is an
    // empty list.
    if (rows.empty() && AlarmList->currentIndex().isValid())
        rows.insert(AlarmList->currentIndex().row());
    QList<qint64> ids;
    // View rows index the model directly; a sorting proxy between them would need its rows mapped
    // back first.
    for (int r : rows)
        ids << m_model.alarmAt(r).Id;
    return ids;
}

} // namespace kvr
