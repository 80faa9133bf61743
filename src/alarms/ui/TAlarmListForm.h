#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

namespace kvr {

class AlarmListModel;

// Events > Alarms...: the alarms, newest first, unacknowledged ones in the
// alarm colour. Acknowledge takes the selected rows (or the current one),
// Acknowledge All every unacknowledged alarm, both with the remark typed.
// The buttons only tell; AlarmHandlers does the work.
class TAlarmListForm : public QDialog {
    Q_OBJECT
public:
    TAlarmListForm(AlarmListModel &model, QWidget *parent = nullptr);

    // The ids of the selected rows, or of the current row when none is.
    QList<qint64> chosenIds() const;

    QTableView *AlarmList = nullptr;
    QLineEdit *RemarkEdit = nullptr;
    QPushButton *AcknowledgeButton = nullptr;
    QPushButton *AcknowledgeAllButton = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *ExportCsvButton = nullptr;
    QPushButton *CloseButton = nullptr;

private:
    AlarmListModel &m_model;
};

} // namespace kvr
