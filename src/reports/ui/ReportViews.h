#pragma once

class QTableView;
class QWidget;

namespace kvr {

struct AppState;

// The list of a report window, with the look of the event lists.
class ReportViews {
public:
    static QTableView *makeView(const AppState &state, QWidget *parent);
    // After new rows: the columns as wide as their texts.
    static void fitColumns(QTableView *view);
};

} // namespace kvr
