/*
 * Runs a print job in two steps around the shared application state. askOptions shows the options
 * dialog and stores the accepted margins in the state; printList then reads font and margins back
 * from that state, so its result depends on what the last accepted dialog left there. Painting and
 * the final margin check are handed to the print target as callbacks.
 */
#include "printing/ui/ListPrinting.h"

#include "common/AppState.h"
#include "common/MessageService.h"
#include "printing/ListPrintout.h"
#include "printing/PrintTarget.h"
#include "printing/ui/TPrintListForm.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kvr {

ListPrinting::ListPrinting(AppState &state, AppSettings &settings, MessageService &messages, PrintTarget &printer)
    : m_state(state), m_settings(settings), m_messages(messages), m_printer(printer)
{
    runDialog = [](TPrintListForm &dialog) { return dialog.exec() == QDialog::Accepted; };
}

std::optional<PrintListChoices> ListPrinting::askOptions(QWidget *owner, const QString &caption,
                                                         bool userOptions)
{
    TPrintListForm dialog(m_state, m_settings, m_messages, m_printer, owner);
    dialog.setWindowTitle(caption);
    if (!userOptions)
        dialog.hideUserOptions();
    const bool ok = runDialog(dialog);
    // Focus goes back to the window that asked, printed or not.
    if (owner)
        owner->activateWindow();
    // Cancelling leaves the stored margins as they were, but a font chosen in the dialog stays,
    // since the form stores it at once.
    if (!ok)
        return std::nullopt;
    // Kept for the next dialog; written to the settings file at exit.
    const PrintMargins margins = dialog.margins();
    m_state.PrintLeftMargin = margins.left;
    m_state.PrintRightMargin = margins.right;
    m_state.PrintTopMargin = margins.top;
    m_state.PrintBottomMargin = margins.bottom;
    return PrintListChoices{dialog.printUserCodes(), dialog.printBlankUsers()};
}

bool ListPrinting::printList(QWidget *owner, const QString &jobTitle, const ListPrintout &list)
{
    const QFont font = ListPrintout::printFont(m_state);
    const PrintMargins margins = ListPrintout::printMargins(m_state);
    // This first check uses the printer selected now, so a hopeless font and margin combination is
    // reported before any preview opens.
    const PageLayout page = list.layout(m_printer.device(), margins, font);
    if (!page.fitsARow()) {
        m_messages.error(u"Error"_s, NoRoomText);
        return false;
    }
    // The list is captured by reference and must live until print returns; margins and font are
    // copies.
    const auto render = [&list, margins, font](QPagedPaintDevice &device) {
        return list.render(device, margins, font);
    };
    // The margins are checked against the printer that will print, which
    // the operator may choose again from the preview.
    const auto confirm = [this, &list, margins, font](QPagedPaintDevice &printer) {
        const PageLayout final = list.layout(printer, margins, font);
        if (!final.fitsARow()) {
            m_messages.error(u"Error"_s, NoRoomText);
            return false;
        }
        // The question is asked only when the margins reach outside the printable area; answering
        // no makes confirm return false, so nothing is printed.
        return !final.marginsOutsidePrinter() ||
               m_messages.askYesNo(u"Warning"_s, MarginsQuestion, MsgIcon::Question, false);
    };
    return m_printer.print(jobTitle, owner, render, confirm);
}

void ListPrinting::printerSetup(QWidget *owner)
{
    (void)m_printer.setup(owner);
    if (owner)
        owner->activateWindow();
}

} // namespace kvr
