/*
 * Turns the rows of the users window into a printable list and sends it to the printer. print()
 * asks for the options, passes them to build() and prints the result. build() needs no printer or
 * dialog: it depends only on the model, the two options, the time and the locale.
 */
#include "site/ui/UsersPrintout.h"

#include "printing/ui/ListPrinting.h"
#include "site/CodeText.h"
#include "site/UsersModel.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace kvr {

ListPrintout UsersPrintout::build(const UsersModel &model, bool userCodes, bool blankUsers, const QDateTime &now,
                                  const QLocale &locale)
{
    ListPrintout list;
    list.title = JobTitle + u" Listing - "_s + locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                 locale.toString(now.time(), QLocale::ShortFormat);
    // The title, an empty line, the headings, an empty line.
    list.reservedLines = 4;
    list.printHeadings = true;
    // No is as wide as "000"; Name as its widest name or "Name"; Code as nine
    // digits; a door as its caption, but at least as "Momentary".
    list.columns.append({u"No"_s, u"000"_s, false, false});
    list.columns.append({u"Name"_s, QString(), true, true});
    if (userCodes)
        list.columns.append({u"Code"_s, u"000000000"_s, false, false});
    for (const DoorColumn &door : model.doorColumns().columns())
        list.columns.append({door.caption, u"Momentary"_s, true, false});

    // Rows are taken by their position in the model, so the printout follows the window's current
    // sort order.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString name = model.text(row, UsersModel::NameColumn);
        // A name made up of spaces counts as blank too.
        if (!blankUsers && TrimText(name).isEmpty())
            continue;
        // Cells must be added in the same order as the columns above, under the same userCodes
        // condition: with codes and three doors both come to six.
        QStringList cells{model.text(row, UsersModel::NoColumn), name};
        if (userCodes)
            cells.append(model.text(row, UsersModel::CodeColumn));
        for (int d = 0; d < model.doorColumns().count(); ++d)
            cells.append(model.text(row, UsersModel::FirstDoorColumn + d));
        list.rows.append(cells);
    }
    return list;
}

bool UsersPrintout::print(ListPrinting &printing, const UsersModel &model, QWidget *owner, const QDateTime &now)
{
    // No choices means the dialog was given up; nothing is built and the caller gets false.
    const std::optional<PrintListChoices> choices = printing.askOptions(owner, DialogCaption, true);
    if (!choices)
        return false;
    const ListPrintout list = build(model, choices->userCodes, choices->blankUsers, now);
    const bool printed = printing.printList(owner, JobTitle, list);
    // Brings the users window back to the front, whether or not the list was printed.
    if (owner)
        owner->activateWindow();
    return printed;
}

} // namespace kvr
