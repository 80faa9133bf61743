#pragma once
// The words of a PDF with their places on the sheet, read back with
// `pdftotext -bbox` (poppler-utils): where a printout put its texts.
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace kvr::test {

struct PdfWord {
    int page = 0;     // from 0
    double x = 0;     // left edge, points from the sheet's left edge
    double y = 0;     // top edge, points from the sheet's top
    double xMax = 0;  // right edge
    QString text;
};

inline QList<PdfWord> pdfWords(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression item(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<PdfWord> words;
    int page = -1;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(4);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), text});
    }
    return words;
}

// The first word with this text on a page (page -1: any page); nullptr if none.
inline const PdfWord *findWord(const QList<PdfWord> &words, const QString &text, int page = -1)
{
    for (const PdfWord &w : words)
        if (w.text == text && (page < 0 || w.page == page))
            return &w;
    return nullptr;
}

} // namespace kvr::test
