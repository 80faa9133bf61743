/*
 * Builds the users window's text table in one pass over the model. Door widths are measured first
 * from the encoded captions, then the heading and the rows are written through padded, so both
 * line up as long as no cell is longer than its column.
 */
#include "site/UserListing.h"

#include "common/Cp1252.h"
#include "site/UsersModel.h"

#include <algorithm>

namespace kvr {

namespace {
// Padded with blanks to width; a longer text is kept whole.
QByteArray padded(const QString &text, int width)
{
    QByteArray bytes = cp1252::encode(text);
    if (bytes.size() < width)
        bytes.append(width - bytes.size(), ' ');
    return bytes;
}
} // namespace

QByteArray UserListing::build(const UsersModel &model)
{
    const QList<DoorColumn> &doors = model.doorColumns().columns();
    std::vector<int> doorWidths;
    for (const DoorColumn &door : doors)
        doorWidths.push_back(std::max<int>(int(cp1252::encode(door.caption).size()), MinDoorWidth));

    QByteArray out = "No. \t" + padded(QStringLiteral("Name"), NameWidth) + " \t" +
                     padded(QStringLiteral("Code"), CodeWidth);
    // MinDoorWidth is enough here: a 12-character caption is kept whole at 12, the width
    // doorWidths holds for the cells below it, and a shorter one is padded to 9 in both.
    for (size_t d = 0; d < size_t(doors.size()); ++d)
        out += " \t" + padded(doors[qsizetype(d)].caption, MinDoorWidth);
    out += "\r\n\n";

    for (int row = 0; row < model.rowCount(); ++row) {
        out += cp1252::encode(model.text(row, UsersModel::NoColumn));
        out += " \t" + padded(model.text(row, UsersModel::NameColumn), NameWidth);
        out += " \t" + padded(model.text(row, UsersModel::CodeColumn), CodeWidth);
        for (size_t d = 0; d < doorWidths.size(); ++d)
            out += " \t" + padded(model.text(row, UsersModel::FirstDoorColumn + int(d)), doorWidths[d]);
        out += "\r\n";
    }
    return out;
}

} // namespace kvr
