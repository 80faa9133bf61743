#pragma once
#include "printing/PrintTarget.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <memory>
#include <optional>

namespace kvr::test {

// A printer that prints to a PDF file at once (no preview). Its sheet is A4
// at 300 dots per inch; `unprintableMm` stands for the border a real printer
// cannot reach (its physical offsets and the unprintable strips).
class PdfPrintTarget : public PrintTarget {
public:
    explicit PdfPrintTarget(QString path, QMarginsF unprintableMm = {}, int dpi = 300)
        : m_path(std::move(path)), m_unprintable(unprintableMm), m_dpi(dpi), m_measure(makeWriter(m_path + u".measure"))
    {
    }

    QString printerName() const override { return name; }
    QPagedPaintDevice &device() override { return *m_measure; }
    bool setup(QWidget *) override
    {
        ++setups;
        if (setupChooses.isEmpty())
            return false;
        name = setupChooses;
        return true;
    }
    bool print(const QString &docName, QWidget *, const std::function<bool(QPagedPaintDevice &)> &render,
               const std::function<bool(QPagedPaintDevice &)> &confirm) override
    {
        lastDocName = docName;
        auto writer = makeWriter(m_path, previewChooses.value_or(m_unprintable));
        writer->setTitle(docName);
        if (confirm && !confirm(*writer))
            return false;
        ++prints;
        return render(*writer);
    }

    QString path() const { return m_path; }

    QString name = QStringLiteral("PDF Printer");
    QString setupChooses; // the printer the setup dialog "picks"; empty = Cancel
    // The unprintable border of a printer the operator chooses in the
    // preview's print dialog; none: the one of the setup.
    std::optional<QMarginsF> previewChooses;
    QString lastDocName;
    int setups = 0;
    int prints = 0; // documents printed (not those the confirmation stopped)

private:
    std::unique_ptr<QPdfWriter> makeWriter(const QString &path) const { return makeWriter(path, m_unprintable); }
    std::unique_ptr<QPdfWriter> makeWriter(const QString &path, const QMarginsF &unprintable) const
    {
        auto w = std::make_unique<QPdfWriter>(path);
        w->setResolution(m_dpi);
        w->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, unprintable,
                                     QPageLayout::Millimeter, QMarginsF()));
        return w;
    }

    QString m_path;
    QMarginsF m_unprintable;
    int m_dpi;
    std::unique_ptr<QPdfWriter> m_measure;
};

// The text of a PDF, one string per page (pdftotext; empty when it is not installed).
inline QStringList pdfPages(const QString &path, bool layout = false)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return {};
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << path << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(30000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

inline bool havePdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

} // namespace kvr::test
