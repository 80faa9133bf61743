#pragma once
// Answering modal dialogs from a test: schedule the answer, then do what
// opens the dialog; the answer runs inside the dialog's own exec() loop.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace kvr::test {

// Runs `step` on the modal dialog of type Dialog once it is up. The step is
// meant to close the dialog. A step that leaves it open (an assertion that
// returned early) gets it rejected, and when no such dialog shows at all the
// dialog that is modal then is rejected, so a broken script fails instead of
// hanging the test run.
template <class Dialog> void whenModal(std::function<void(Dialog &)> step, int triesLeft = 500)
{
    QTimer::singleShot(10, qApp, [step = std::move(step), triesLeft]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<Dialog *>(modal);
        if (!dialog || !dialog->isVisible()) {
            if (triesLeft > 0) {
                whenModal<Dialog>(std::move(step), triesLeft - 1);
                return;
            }
            ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " was shown";
            if (auto *other = qobject_cast<QDialog *>(modal))
                other->reject();
            return;
        }
        QPointer<Dialog> guard(dialog);
        step(*dialog);
        if (guard && guard->isVisible()) {
            ADD_FAILURE() << Dialog::staticMetaObject.className() << " was left open";
            guard->reject();
        }
    });
}

} // namespace kvr::test
