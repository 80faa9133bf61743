#pragma once
#include "printing/PrintTarget.h"

#include <memory>

class QPrinter;

namespace kvr {

// The program's printer: one QPrinter for every printed list, so the printer
// chosen in a setup dialog stays chosen until the program ends. It is made
// on first use; looking for printers can take a moment.
class QtPrintTarget final : public PrintTarget {
public:
    QtPrintTarget();
    ~QtPrintTarget() override;

    QString printerName() const override;
    QPagedPaintDevice &device() override;
    bool setup(QWidget *owner) override;
    bool print(const QString &docName, QWidget *owner,
               const std::function<bool(QPagedPaintDevice &device)> &render) override;

private:
    QPrinter &printer() const;
    mutable std::unique_ptr<QPrinter> m_printer;
};

} // namespace kvr
