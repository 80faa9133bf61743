/*
 * Shows the people on site in a table with a status line and three buttons. The form does not work
 * out the report: showTable() replaces the rows whenever the caller has new ones, and table()
 * gives back the last ones for printing and export. Only Close is wired here; the Print and Export
 * clicks are connected from outside.
 */
#include "reports/ui/TOnSiteNowForm.h"

#include "common/ui/ListWindowLayout.h"
#include "reports/ReportTableModel.h"
#include "reports/ui/ReportViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

TOnSiteNowForm::TOnSiteNowForm(const AppState &state, QWidget *parent)
    : QDialog(parent), m_model(new ReportTableModel(this))
{
    setObjectName(u"TOnSiteNowForm"_s);
    setWindowTitle(u"On Site Now"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    ReportView = ReportViews::makeView(state, this);
    ReportView->setModel(m_model);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(u"StatusLabel"_s);

    PrintButton = new QPushButton(u"&Print"_s, this);
    PrintButton->setObjectName(u"PrintButton"_s);
    PrintButton->setToolTip(u"Print the list (Enter or Ctrl+P)"_s);
    // As the default button it gets Enter while the list has the focus. The other buttons keep the
    // auto-default that Qt gives push buttons in a dialog, so a focused one takes Enter itself.
    PrintButton->setDefault(true);
    PrintButton->setAutoDefault(true);
    ExportButton = new QPushButton(u"&Export CSV..."_s, this);
    ExportButton->setObjectName(u"ExportButton"_s);
    CloseButton = new QPushButton(u"&Close"_s, this);
    CloseButton->setObjectName(u"CloseButton"_s);
    CloseButton->setToolTip(u"Close the window (Esc)"_s);
    for (QPushButton *b : {PrintButton, ExportButton, CloseButton})
        b->setMinimumSize(ListButtonSize);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // Clicks the button rather than printing, so whatever is connected to the button serves both.
    connect(print, &QShortcut::activated, PrintButton, &QPushButton::click);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(StatusLabel, 1);
    buttons->addWidget(PrintButton);
    buttons->addWidget(ExportButton);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ReportView, 1);
    layout->addLayout(buttons);
    resize(640, 420);
    ReportView->setFocus();
}

void TOnSiteNowForm::showTable(const ReportTable &table, const QString &status)
{
    m_model->setTable(table);
    // Widths are measured on the new rows, hence after setTable.
    ReportViews::fitColumns(ReportView);
    StatusLabel->setText(status);
}

const ReportTable &TOnSiteNowForm::table() const
{
    return m_model->table();
}

} // namespace kvr
