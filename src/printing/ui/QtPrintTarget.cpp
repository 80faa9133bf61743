#include "printing/ui/QtPrintTarget.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace kvr {

QtPrintTarget::QtPrintTarget() = default;
QtPrintTarget::~QtPrintTarget() = default;

QPrinter &QtPrintTarget::printer() const
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // A machine without an installed printer still prints: to a PDF
        // file, whose name the preview's Print button asks for.
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            m_printer->setOutputFormat(QPrinter::PdfFormat);
    }
    return *m_printer;
}

QString QtPrintTarget::printerName() const
{
    const QPrinter &p = printer();
    if (p.outputFormat() == QPrinter::PdfFormat)
        return QStringLiteral("PDF file");
    return p.printerName();
}

QPagedPaintDevice &QtPrintTarget::device()
{
    return printer();
}

bool QtPrintTarget::setup(QWidget *owner)
{
    QPrintDialog dialog(&printer(), owner);
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // This dialog only chooses the printer; nothing is printed from it.
    for (QDialogButtonBox *buttons : dialog.findChildren<QDialogButtonBox *>()) {
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    }
    return dialog.exec() == QDialog::Accepted;
}

bool QtPrintTarget::print(const QString &docName, QWidget *owner,
                          const std::function<bool(QPagedPaintDevice &device)> &render)
{
    QPrinter &p = printer();
    p.setDocName(docName);
    // The operator sees the pages first and prints from the preview.
    QPrintPreviewDialog preview(&p, owner);
    preview.setWindowTitle(docName + QStringLiteral(" - Print Preview"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&render](QPrinter *target) { (void)render(*target); });
    return preview.exec() == QDialog::Accepted;
}

} // namespace kvr
