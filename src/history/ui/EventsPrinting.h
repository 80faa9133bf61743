#pragma once
#include <QDateTime>

class QAbstractItemModel;
class QWidget;

namespace kvr {

class ListPrinting;

// "&Print Events" of the events window: the print options, then its rows in
// window order on the printer, headed with the search period as entered in
// the filter dialog.
class EventsPrinting {
public:
    // True when the list went to the printer.
    static bool print(ListPrinting &printing, QWidget *owner, const QAbstractItemModel &rows,
                      const QDateTime &from, const QDateTime &to);
};

} // namespace kvr
