#include "app/ui/Application.h"

#include "common/MessageService.h"

#include <QDebug>
#include <QScopedValueRollback>

#include <exception>

namespace kvr {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

void Application::report(const QString &what)
{
    qWarning().noquote() << "Unhandled exception:" << what;
    // The box runs its own event loop; a second exception while it is up is
    // only written out, so boxes never pile up on each other.
    if (!m_messages || m_reporting)
        return;
    const QScopedValueRollback<bool> reporting(m_reporting, true);
    m_messages->error(applicationDisplayName(),
                      what.isEmpty() ? QStringLiteral("An unexpected error occurred.") : what);
}

} // namespace kvr
