#include "history/ui/EventsPrinting.h"

#include "history/EventsPrintout.h"
#include "printing/ui/ListPrinting.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace kvr {

bool EventsPrinting::print(ListPrinting &printing, QWidget *owner, const QAbstractItemModel &rows,
                           const QDateTime &from, const QDateTime &to)
{
    if (!printing.askOptions(owner, u"Print Events"_s, false))
        return false;
    // The rows are made page by page as they are printed, not all at once.
    const ListPrintout list = EventsPrintout::build(rows, from, to);
    const bool printed = printing.printList(owner, EventsPrintout::JobTitle, list);
    if (owner)
        owner->activateWindow();
    return printed;
}

} // namespace kvr
