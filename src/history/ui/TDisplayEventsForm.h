#pragma once
#include "history/EventFilter.h"

#include <QDateTime>
#include <QDialog>

#include <array>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimeEdit;

namespace kvr {

struct AppState;
struct SiteData;
class MessageService;

// The filter dialog of "All Events" (period only) and "Selected Events"
// (period, doors, categories and name).
class TDisplayEventsForm : public QDialog {
    Q_OBJECT
public:
    TDisplayEventsForm(EventFilter::Mode mode, const AppState &state, const SiteData &site,
                       MessageService &messages, QWidget *parent = nullptr);

    EventFilter::Mode mode() const { return m_mode; }
    // The entered moments (whole minutes).
    QDateTime from() const;
    QDateTime to() const;
    // Doors: each box that is enabled and checked; in mode all the hidden
    // categories are all on and the name is not used.
    EventFilter filter() const;
    // The six category boxes in the order of AppState::EventFilterKinds.
    std::array<bool, EventFilter::CategoryCount> categories() const;

    QDateEdit *StartDatePicker = nullptr;
    QDateEdit *EndDatePicker = nullptr;
    QTimeEdit *StartTime = nullptr;
    QTimeEdit *EndTime = nullptr;
    QLabel *NameLabel = nullptr;
    QLineEdit *Name = nullptr;
    QGroupBox *DoorsGroupBox = nullptr;
    std::array<QCheckBox *, EventFilter::DoorCount> DoorCheckBoxes{}; // Cont1Door1CheckBox ..
    QGroupBox *OtherEventsGroupBox = nullptr;
    QCheckBox *EgressCheckBox = nullptr;
    QCheckBox *InvalidCodesCheckBox = nullptr;
    QCheckBox *AlarmCheckBox = nullptr;
    QCheckBox *SystemCheckBox = nullptr;
    QCheckBox *ProgrammingCheckBox = nullptr;
    QCheckBox *SoftwareCheckBox = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void OkButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    EventFilter::Mode m_mode;
    MessageService &m_messages;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace kvr
