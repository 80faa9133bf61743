#pragma once
#include "common/AppState.h"
#include "common/MessageService.h"
#include "site/SiteData.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kvr {

// The operator editor. It works on AppState::EditedOperator, which the caller
// sets before creating it; building the dialog fills and locks the fields by
// the level rule. OK closes only when the checks pass; the caller then stores
// the fields with storeInto() and saves.
class TEditOperatorForm : public QDialog {
    Q_OBJECT
public:
    TEditOperatorForm(AppState &state, SiteData &site, MessageService &messages, QWidget *parent = nullptr);

    QLineEdit *OperatorName;
    QLineEdit *OperatorCode;
    QComboBox *OperatorAccessLevel;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    void OKButtonClick();
    void storeInto(Operator &op) const;

    // Shows the editor for EditedOperator with the given caption, centred over
    // owner; on OK stores the fields into EditedOperator and returns true. The
    // caller saves.
    static bool run(const QString &caption, AppState &state, SiteData &site, MessageService &messages,
                    QWidget *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepare();

    AppState &m_state;
    SiteData &m_site;
    MessageService &m_messages;
};

} // namespace kvr
