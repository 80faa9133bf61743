#pragma once
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QWidget;

namespace kvr {

// The printer, as the printed lists see it. The program has one (the main
// window's printer, chosen in its printer setup dialog); the tests print to
// a PDF file instead.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;

    // The chosen printer's name; empty when no printer is installed.
    virtual QString printerName() const = 0;
    // The printer's page, to measure the font and the sheet on before
    // printing (nothing is painted on it here).
    virtual QPagedPaintDevice &device() = 0;
    // The system's printer setup dialog over `owner`; true when the operator
    // confirmed a printer.
    virtual bool setup(QWidget *owner) = 0;
    // Prints a document named `docName` that `render` paints page by page.
    // The program shows it in a print preview first, from which the operator
    // prints it (to the printer he may choose again there). `confirm` sees
    // the printer that will print before anything is printed; false prints
    // nothing. True when it was printed.
    virtual bool print(const QString &docName, QWidget *owner,
                       const std::function<bool(QPagedPaintDevice &device)> &render,
                       const std::function<bool(QPagedPaintDevice &printer)> &confirm) = 0;
};

} // namespace kvr
