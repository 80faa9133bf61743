#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kvr::test {

// A strict reader of RFC 4180 files as a spreadsheet program reads them:
// fields parted by commas, records by CR LF, a quoted field may hold commas,
// line breaks and doubled quotes. `ok` is false at a stray quote or a bare LF.
struct CsvFile {
    bool bom = false;
    bool ok = true;
    QList<QStringList> records;
};

inline CsvFile readCsv(const QByteArray &bytes)
{
    CsvFile file;
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) {
        file.bom = true;
        data.remove(0, 3);
    }
    const QString text = QString::fromUtf8(data);
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            if (fieldStarted)
                file.ok = false;
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            record.append(field);
            field.clear();
            fieldStarted = false;
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            record.append(field);
            file.records.append(record);
            record.clear();
            field.clear();
            fieldStarted = false;
            ++i;
        } else if (c == u'\n' || c == u'\r') {
            file.ok = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted || fieldStarted || !record.isEmpty())
        file.ok = false; // the last record did not end with CR LF
    return file;
}

} // namespace kvr::test
