/*
 * Shows the rows of a model in a read-only table under a File menu, and carries the window size
 * and column widths from one opening to the next through AppState. The constructor reads them and
 * done() writes them back by way of rememberGeometry(). State and model are held by reference and
 * must outlive the window. Apart from Close, the menu actions are created here without a
 * connection, for other code to attach to.
 */
#include "history/ui/TEventsListForm.h"

#include "common/AppState.h"
#include "common/ColourRef.h"
#include "events/EventListModel.h"
#include "history/FoundEventsModel.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

TEventsListForm::TEventsListForm(AppState &state, FoundEventsModel &model, QWidget *parent)
    : QDialog(parent), m_state(state), m_model(model)
{
    setObjectName(u"EventsListForm"_s);
    setWindowTitle(u"Events"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    MainMenu = new QMenuBar(this);
    QMenu *file = MainMenu->addMenu(u"&File"_s);
    SaveMenuItem = file->addAction(u"&Save"_s);
    SaveMenuItem->setObjectName(u"SaveMenuItem"_s);
    SaveMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ExportCsvMenuItem = file->addAction(u"&Export CSV..."_s);
    ExportCsvMenuItem->setObjectName(u"ExportCsvMenuItem"_s);
    file->addSeparator();
    PrintEventsMenuItem = file->addAction(u"&Print Events"_s);
    PrintEventsMenuItem->setObjectName(u"PrintEventsMenuItem"_s);
    PrintEventsMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    PrinterSetupMenuItem = file->addAction(u"P&rinter Setup"_s);
    PrinterSetupMenuItem->setObjectName(u"PrinterSetupMenuItem"_s);
    file->addSeparator();
    CloseMenuItem = file->addAction(u"&Close"_s);
    CloseMenuItem->setObjectName(u"CloseMenuItem"_s);
    CloseMenuItem->setShortcut(QKeySequence(Qt::Key_Escape));
    // reject() leads to done(), so leaving by the menu, Escape or the title bar stores the
    // geometry as well.
    connect(CloseMenuItem, &QAction::triggered, this, &QDialog::reject);

    EventsListView = new QTableView(this);
    EventsListView->setObjectName(u"EventsListView"_s);
    // Fixed row heights: the view then never measures a million rows. Set
    // before the model: set after it, the row height makes the header
    // rebuild its sections, 28 MB more for ten years of rows.
    EventsListView->verticalHeader()->hide();
    EventsListView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Four pixels of air over the font height: a 16 pixel font gives rows of 20.
    EventsListView->verticalHeader()->setDefaultSectionSize(QFontMetrics(state.DisplayFont).height() + 4);
    EventsListView->setModel(&m_model);
    EventsListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    EventsListView->setSelectionMode(QAbstractItemView::SingleSelection);
    EventsListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EventsListView->setShowGrid(false);
    EventsListView->setWordWrap(false);
    EventsListView->setSortingEnabled(false);
    // Tab moves on to the next widget instead of from cell to cell.
    EventsListView->setTabKeyNavigation(false);
    EventsListView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EventsListView->horizontalHeader()->setHighlightSections(false);
    EventsListView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Has to follow setModel(), since the header has no columns to size before it. A stored 0
    // means nothing is remembered: with 0 and 340 stored, the first column gets its designed 150
    // and the second 340. The 5 must match the sizes of EventsColumns and DesignedColumns.
    for (int c = 0; c < 5; ++c) {
        const int remembered = state.EventsColumns[size_t(c)];
        EventsListView->setColumnWidth(c, remembered > 0 ? remembered : DesignedColumns[size_t(c)]);
    }
    QPalette pal = EventsListView->palette();
    const QColor background = colourFromRef(state.Colours[BackgroundColour]);
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Window, background);
    EventsListView->setPalette(pal);
    EventsListView->setFont(state.DisplayFont);

    EventsStatusBar = new QStatusBar(this);
    EventsStatusBar->setObjectName(u"EventsStatusBar"_s);
    EventsStatusBar->setSizeGripEnabled(false);
    EventsStatusBar->showMessage(statusText(m_model.rowCount()));

    // Worked out once, like the status text, so the model should be filled before the window is
    // built. With no rows just Close stays available.
    const bool any = m_model.rowCount() > 0;
    SaveMenuItem->setEnabled(any);
    ExportCsvMenuItem->setEnabled(any);
    PrintEventsMenuItem->setEnabled(any);
    PrinterSetupMenuItem->setEnabled(any);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(EventsListView, 1);
    layout->addWidget(EventsStatusBar);

    // Width and height fall back to the designed size independently of each other.
    const int width = state.EventsWindow.Width > 0 ? state.EventsWindow.Width : DesignedWidth;
    const int height = state.EventsWindow.Height > 0 ? state.EventsWindow.Height : DesignedHeight;
    resize(width, height);

    // Row 0 becomes current as well as selected, so the arrow keys start from it. An empty model
    // has no such row.
    if (any) {
        EventsListView->setCurrentIndex(m_model.index(0, 0));
        EventsListView->selectRow(0);
        EventsListView->scrollToTop();
    }
    EventsListView->setFocus();
}

// Zero takes the plural: "0 Matching Events Found".
QString TEventsListForm::statusText(qsizetype rows)
{
    return rows == 1 ? u"1 Matching Event Found"_s : QString::number(rows) + u" Matching Events Found"_s;
}

// width() and height() exclude the window frame, which matches the resize() in the constructor;
// the window therefore does not grow from one opening to the next.
void TEventsListForm::rememberGeometry()
{
    m_state.EventsWindow.Width = width();
    m_state.EventsWindow.Height = height();
    for (int c = 0; c < 5; ++c)
        m_state.EventsColumns[size_t(c)] = EventsListView->columnWidth(c);
}

// Both accept() and reject() come through here. The geometry is read before the base class hides
// the window.
void TEventsListForm::done(int result)
{
    rememberGeometry();
    QDialog::done(result);
}

} // namespace kvr
