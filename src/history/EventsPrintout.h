#pragma once
#include "printing/ListPrintout.h"

#include <QDateTime>
#include <QLocale>

class QAbstractItemModel;

namespace kvr {

// The printout of the events window: the five visible columns of its rows in
// window order, no headings, each page headed with the search period.
class EventsPrintout {
public:
    static inline const QString JobTitle = QStringLiteral("KVR Events");

    // `rows`: Date & Time, Event, Action, Controller, Door of each row.
    static ListPrintout build(const QList<QStringList> &rows, const QDateTime &from, const QDateTime &to,
                              const QLocale &locale = QLocale::system());
    // The same list with the rows of an event list made as they are
    // printed (rowOf), so years of events are never held as texts; the
    // model must outlive the printout.
    static ListPrintout build(const QAbstractItemModel &model, const QDateTime &from, const QDateTime &to,
                              const QLocale &locale = QLocale::system());
    // The display texts of the five columns of every row of an event list.
    static QList<QStringList> rowsOf(const QAbstractItemModel &model);
    // Those of one row.
    static QStringList rowOf(const QAbstractItemModel &model, int row);
    // "KVR Events Listing from <date> hh:mm to <date> hh:mm", dates in the
    // locale's short format.
    static QString title(const QDateTime &from, const QDateTime &to,
                         const QLocale &locale = QLocale::system());
};

} // namespace kvr
