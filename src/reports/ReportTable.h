#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace kvr {

// A report as the window shows it, the CSV file holds it and the printer
// prints it: a title, the column headings and the row texts.
struct ReportTable {
    QString title;
    QStringList headings;
    QList<QStringList> rows;
};

} // namespace kvr
