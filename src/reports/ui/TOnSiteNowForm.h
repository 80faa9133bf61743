#pragma once
#include "reports/ReportTable.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace kvr {

struct AppState;
class ReportTableModel;

// "On Site Now": who is on site, with the entry that brought them. Print is
// the default button, so Enter prints: in a hurry the operator needs no
// mouse and no menu. The handlers fill and refresh the list.
class TOnSiteNowForm : public QDialog {
    Q_OBJECT
public:
    explicit TOnSiteNowForm(const AppState &state, QWidget *parent = nullptr);

    void showTable(const ReportTable &table, const QString &status);
    const ReportTable &table() const;

    QTableView *ReportView = nullptr;
    QLabel *StatusLabel = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *ExportButton = nullptr;
    QPushButton *CloseButton = nullptr;

private:
    ReportTableModel *m_model;
};

} // namespace kvr
