#include "alarms/DbusNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// Without an address in the environment and without the usual socket the
// bus library would try to launch a bus of its own, which can take its
// time: no bus, no notification.
bool sessionBusLikely()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + u"/bus"_s);
}

} // namespace

void DbusNotifier::notify(const QString &title, const QString &body)
{
    static const bool likely = sessionBusLikely();
    if (!likely)
        return;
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
