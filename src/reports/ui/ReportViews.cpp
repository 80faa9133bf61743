/*
 * Sets up the read-only table that the report windows share and sizes its columns. Colours and
 * font are taken from AppState when the view is made, and fitColumns runs again whenever the rows
 * change.
 */
#include "reports/ui/ReportViews.h"

#include "common/AppState.h"
#include "common/ColourRef.h"

#include <QHeaderView>
#include <QTableView>

namespace kvr {

QTableView *ReportViews::makeView(const AppState &state, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QStringLiteral("ReportView"));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setTabKeyNavigation(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height follows the display font: a font 16 pixels high gives rows of 20, and the Fixed
    // mode above keeps them so.
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(state.DisplayFont).height() + 4);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setHighlightSections(false);
    QPalette pal = view->palette();
    const QColor background = colourFromRef(state.Colours[BackgroundColour]);
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::Text, colourFromRef(state.Colours[MainTextColour]));
    view->setPalette(pal);
    view->setFont(state.DisplayFont);
    return view;
}

void ReportViews::fitColumns(QTableView *view)
{
    view->resizeColumnsToContents();
    // The resize above measures afresh, so the 12 extra pixels do not pile up: a column that needs
    // 80 ends at 92 after each call.
    for (int c = 0; c < view->horizontalHeader()->count(); ++c)
        view->setColumnWidth(c, view->columnWidth(c) + 12);
}

} // namespace kvr
