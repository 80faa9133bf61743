/*
 * Builds a non-modal message box about collected events and hands it to the caller already shown.
 * The box owns itself from then on, and the caller's function runs only after the Show Events
 * button.
 */
#include "collection/ui/CollectedNotice.h"

#include "collection/CollectedSummary.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace kvr {

QMessageBox *CollectedNotice::show(QWidget *parent, const CollectedSummary &summary,
                                   std::function<void()> showEvents)
{
    auto *box =
        new QMessageBox(summary.alarms > 0 ? QMessageBox::Warning : QMessageBox::Information,
                        QStringLiteral("Events collected"),
                        QStringLiteral("While no window was open, the collector filed ") + summary.text(),
                        QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("CollectedNotice"));
    QPushButton *show = box->addButton(QStringLiteral("&Show Events"), QMessageBox::AcceptRole);
    QPushButton *close = box->addButton(QStringLiteral("&Close"), QMessageBox::RejectRole);
    box->setDefaultButton(show);
    box->setEscapeButton(close);
    box->setWindowModality(Qt::NonModal);
    // The box is deleted once closed, so the returned pointer must not be used after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The timer is tied to the parent, not the box: a call bound to the box could be dropped when
    // the box is deleted.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [box, show, showEvents](QAbstractButton *button) {
        // The events window is modal: the box goes first.
        if (button == show && showEvents)
            QTimer::singleShot(0, box->parentWidget(), showEvents);
        box->close();
    });
    box->show();
    return box;
}

} // namespace kvr
