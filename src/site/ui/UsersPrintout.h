#pragma once
#include "printing/ListPrintout.h"

#include <QDateTime>
#include <QLocale>

class QWidget;

namespace kvr {

class ListPrinting;
class UsersModel;

// The printed user list: the window's rows in their order (blank users left
// out unless asked for), the columns No, Name, Code (only when asked for) and
// one per door, headed by the title with the moment of printing and the
// column headings.
class UsersPrintout {
public:
    static inline const QString JobTitle = QStringLiteral("KVR Users");
    static inline const QString DialogCaption = QStringLiteral("Print Users");

    static ListPrintout build(const UsersModel &model, bool userCodes, bool blankUsers, const QDateTime &now,
                              const QLocale &locale = QLocale::system());

    // "&Print Users": the print options with the user options, then the list
    // on the printer. `now` is local time. True when it went to the printer.
    static bool print(ListPrinting &printing, const UsersModel &model, QWidget *owner, const QDateTime &now);
};

} // namespace kvr
