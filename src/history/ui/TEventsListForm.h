#pragma once
#include <QDialog>

#include <array>

class QAction;
class QMenuBar;
class QStatusBar;
class QTableView;

namespace kvr {

struct AppState;
class FoundEventsModel;

// The events window: the events a search found, in time order, with File
// menu commands to save, export and print them. The handlers connect to the
// actions; the window itself only shows the list.
class TEventsListForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int DesignedWidth = 1036;
    static constexpr int DesignedHeight = 470;
    static constexpr std::array<int, 5> DesignedColumns{150, 300, 200, 60, 300};

    // Takes the remembered size and column widths (each when not 0) and the
    // live list's colours and font from `state`.
    TEventsListForm(AppState &state, FoundEventsModel &model, QWidget *parent = nullptr);

    // "1 Matching Event Found", "N Matching Events Found".
    static QString statusText(qsizetype rows);

    // The window's size and column widths go back to the state.
    void rememberGeometry();

    QMenuBar *MainMenu = nullptr;
    QAction *SaveMenuItem = nullptr;
    QAction *ExportCsvMenuItem = nullptr;
    QAction *PrintEventsMenuItem = nullptr;
    QAction *PrinterSetupMenuItem = nullptr;
    QAction *CloseMenuItem = nullptr;
    QTableView *EventsListView = nullptr;
    QStatusBar *EventsStatusBar = nullptr;

protected:
    void done(int result) override;

private:
    AppState &m_state;
    FoundEventsModel &m_model;
};

} // namespace kvr
