#include "printing/ui/QtPrintTarget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QKeySequence>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShortcut>

namespace kvr {

namespace {

// The preview's own Print tool button: found by its text, which Qt gives it
// in the preview dialog's translation context.
QAction *previewPrintAction(const QPrintPreviewDialog &preview)
{
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *action : preview.findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

QtPrintTarget::QtPrintTarget(bool toPdfFile) : m_toPdfFile(toPdfFile)
{
    askPdfFileName = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Print to PDF File"), suggested,
                                            QStringLiteral("PDF files (*.pdf)"));
    };
}

QtPrintTarget::~QtPrintTarget() = default;

QPrinter &QtPrintTarget::printer() const
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // A machine without an installed printer still prints: to a PDF
        // file, whose name the preview's Print asks for.
        if (m_toPdfFile || QPrinterInfo::availablePrinterNames().isEmpty())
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

bool QtPrintTarget::choosePrinter(QWidget *parent)
{
    QPrinter &p = printer();
    if (p.outputFormat() == QPrinter::PdfFormat) {
        QString name = askPdfFileName(parent, p.outputFileName());
        if (name.isEmpty())
            return false; // cancelled: nothing printed
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".pdf");
        p.setOutputFileName(name);
        return true;
    }
    QPrintDialog dialog(&p, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

bool QtPrintTarget::print(const QString &docName, QWidget *owner,
                          const std::function<bool(QPagedPaintDevice &device)> &render,
                          const std::function<bool(QPagedPaintDevice &printer)> &confirm)
{
    QPrinter &p = printer();
    p.setDocName(docName);
    // The operator sees the pages first and prints from the preview.
    QPrintPreviewDialog preview(&p, owner);
    preview.setWindowTitle(docName + QStringLiteral(" - Print Preview"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&render](QPrinter *target) { (void)render(*target); });
    bool printed = false;
    QAction *printAction = previewPrintAction(preview);
    if (!printAction)
        return preview.exec() == QDialog::Accepted; // a Qt whose preview we do not know: its own Print
    // The preview's own Print has no key, would count a cancelled PDF file
    // name as printed and prints without a look at the printer chosen in its
    // dialog: this one does all three.
    printAction->disconnect(&preview);
    printAction->setShortcut(QKeySequence::Print);
    printAction->setToolTip(QStringLiteral("Print (%1, Enter)").arg(QKeySequence(QKeySequence::Print).toString(
        QKeySequence::NativeText)));
    QObject::connect(printAction, &QAction::triggered, &preview, [&] {
        if (!choosePrinter(&preview) || (confirm && !confirm(p)))
            return; // back to the preview
        printed = render(p);
        preview.accept();
    });
    // Enter on the pages prints too; the pages have the focus at first, so
    // the keyboard alone prints.
    if (auto *pages = preview.findChild<QPrintPreviewWidget *>()) {
        for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
            auto *shortcut = new QShortcut(key, pages);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(shortcut, &QShortcut::activated, printAction, &QAction::trigger);
        }
        if (auto *view = pages->findChild<QGraphicsView *>())
            view->setFocus(Qt::OtherFocusReason);
    }
    preview.exec();
    return printed;
}

} // namespace kvr
