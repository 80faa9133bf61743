#include "alarms/DbusNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kvr {

void DbusNotifier::notify(const QString &title, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
                                                       u"/org/freedesktop/Notifications"_s,
                                                       u"org.freedesktop.Notifications"_s, u"Notify"_s);
    QVariantMap hints;
    hints.insert(u"urgency"_s, QVariant::fromValue(uchar(2))); // critical: stays until seen
    call << u"Calvex Event Logger"_s << uint(0) << u"dialog-warning"_s << title << body << QStringList()
         << hints << int(-1);
    // No reply wanted: sending never waits for the desktop.
    call.setAutoStartService(true);
    bus.send(call);
}

} // namespace kvr
