#pragma once
#include "reports/ReportTable.h"

#include <QDate>
#include <QDialog>
#include <QSet>

class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;

namespace kvr {

struct AppState;
struct SiteData;
class ReportTableModel;

// "Attendance": the period, the users (all, or the ones ticked) and the
// doors (all, or the entry and exit doors once doors are marked), "Show",
// then the rows with Print and Export CSV. The handlers run the report.
class TAttendanceForm : public QDialog {
    Q_OBJECT
public:
    TAttendanceForm(const AppState &state, const SiteData &site, bool doorsMarked, QDate today,
                    QWidget *parent = nullptr);

    QDate firstDay() const;
    QDate lastDay() const;
    bool markedDoorsOnly() const;
    // The names the events of the ticked users may carry (every name a
    // user slot had, and its number); empty for all users.
    QSet<QString> chosenNames() const;

    void showTable(const ReportTable &table, const QString &status);
    const ReportTable &table() const;

    // The texts a user slot's events show: its name, its former names and
    // "User #nnn" for a time it had none.
    static QStringList namesOfSlot(const SiteData &site, int slot);

    QDateEdit *StartDatePicker = nullptr;
    QDateEdit *EndDatePicker = nullptr;
    QRadioButton *AllUsersRadio = nullptr;
    QRadioButton *ChosenUsersRadio = nullptr;
    QListWidget *UsersList = nullptr;
    QRadioButton *AllDoorsRadio = nullptr;
    QRadioButton *MarkedDoorsRadio = nullptr;
    QPushButton *ShowButton = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *ExportButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QTableView *ReportView = nullptr;
    QLabel *StatusLabel = nullptr;

private:
    ReportTableModel *m_model;
};

} // namespace kvr
