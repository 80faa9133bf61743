#pragma once
#include "printing/PrintTarget.h"

#include <functional>
#include <memory>

class QPrinter;

namespace kvr {

// The program's printer: one QPrinter for every printed list, so the printer
// chosen in a setup dialog stays chosen until the program ends. It is made
// on first use; looking for printers can take a moment.
class QtPrintTarget final : public PrintTarget {
public:
    // toPdfFile: print to a PDF file even where printers are installed (the
    // tests); a machine without a printer always does.
    explicit QtPrintTarget(bool toPdfFile = false);
    ~QtPrintTarget() override;

    QString printerName() const override;
    QPagedPaintDevice &device() override;
    bool setup(QWidget *owner) override;
    bool print(const QString &docName, QWidget *owner,
               const std::function<bool(QPagedPaintDevice &device)> &render,
               const std::function<bool(QPagedPaintDevice &printer)> &confirm) override;

    // The PDF file's name, asked when printing without a printer; empty
    // when the operator cancelled. A save dialog unless the tests answer.
    std::function<QString(QWidget *parent, const QString &suggested)> askPdfFileName;

private:
    QPrinter &printer() const;
    // The preview's Print: the file name or the print dialog; false when
    // the operator cancelled it.
    bool choosePrinter(QWidget *parent);

    mutable std::unique_ptr<QPrinter> m_printer;
    bool m_toPdfFile;
};

} // namespace kvr
