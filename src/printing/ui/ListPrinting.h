#pragma once
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kvr {

struct AppState;
class AppSettings;
class MessageService;
class PrintTarget;
class ListPrintout;
class TPrintListForm;

// What the operator chose in the print options dialog.
struct PrintListChoices {
    bool userCodes = false;
    bool blankUsers = true;
};

// Printing a list, for the events window and the users window:
//   1. askOptions: the print options dialog (caption, user options or not);
//      on OK the margins go into the print settings;
//   2. printList: the page layout with the print font and margins, then the
//      preview from which the operator prints; the margin question comes
//      when he prints, for the printer that prints.
class ListPrinting {
public:
    ListPrinting(AppState &state, AppSettings &settings, MessageService &messages, PrintTarget &printer);

    std::optional<PrintListChoices> askOptions(QWidget *owner, const QString &caption, bool userOptions);
    // True when the list went to the printer.
    bool printList(QWidget *owner, const QString &jobTitle, const ListPrintout &list);
    // "P&rinter Setup".
    void printerSetup(QWidget *owner);

    // Runs the options dialog; the tests answer it instead.
    std::function<bool(TPrintListForm &)> runDialog;

    static inline const QString NoRoomText =
        QStringLiteral("The margins and font leave no room for a line on the page.");
    static inline const QString MarginsQuestion =
        QStringLiteral("The specified margins are outside those of the printer.\r\rDo you want to continue?");

private:
    AppState &m_state;
    AppSettings &m_settings;
    MessageService &m_messages;
    PrintTarget &m_printer;
};

} // namespace kvr
