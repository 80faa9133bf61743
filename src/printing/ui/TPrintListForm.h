#pragma once
#include "printing/PageLayout.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvr {

struct AppState;
class AppSettings;
class MessageService;
class PrintTarget;
class FontChoiceDialog;

// The print options of both printed lists: printer, print font, page margins
// and, for the users list, codes and blank users. The caller sets the
// caption, hides what its list does not use, runs it and on OK takes the
// margins. The font is stored (and written to the settings) as soon as it is
// chosen.
class TPrintListForm : public QDialog {
    Q_OBJECT
public:
    TPrintListForm(AppState &state, AppSettings &settings, MessageService &messages, PrintTarget &printer,
                   QWidget *parent = nullptr);
    ~TPrintListForm() override;

    // Sum of the fill steps that failed (printer name 1, font name 2, size 4,
    // ... bottom margin 256); reported once on creation.
    int errorNumber() const { return m_errorNumber; }

    // The events list prints no codes and no blank users.
    void hideUserOptions();

    PrintMargins margins() const; // valid after OK
    bool printUserCodes() const;
    bool printBlankUsers() const;

    // The margin texts as whole millimetres; empty when one is not a whole
    // number of 0 or more ("" counts as 0).
    static std::optional<int> marginValue(const QString &text);
    // "10pt, Bold, Italic".
    static QString sizeText(int points, int style);

    // The button handlers, callable from the tests.
    void SetupButtonClick();
    void FontButtonClick();
    void PrintButtonClick();

    // The font dialog the Font button opens; tests answer it instead of
    // running it.
    std::function<bool(FontChoiceDialog &)> runFontDialog;

    QLineEdit *LeftMarginEdit = nullptr;
    QLineEdit *RightMarginEdit = nullptr;
    QLineEdit *TopMarginEdit = nullptr;
    QLineEdit *BottomMarginEdit = nullptr;
    QCheckBox *PrintUserCodesCheckBox = nullptr;
    QCheckBox *PrintBlankUsersCheckBox = nullptr;
    QLabel *PrinterNameLabel = nullptr;
    QLabel *FontNameLabel = nullptr;
    QLabel *FontSizeLabel = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *SetupButton = nullptr;
    QPushButton *FontButton = nullptr;

private:
    void fill();
    std::array<QLineEdit *, 4> marginEdits() const;

    AppState &m_state;
    AppSettings &m_settings;
    MessageService &m_messages;
    PrintTarget &m_printer;
    int m_errorNumber = 0;
};

} // namespace kvr
