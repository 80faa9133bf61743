/*
 * Logs port texts and online changes, and hands the latter to the callback given at construction.
 */
#include "service/LogConnectionView.h"

#include "service/ServiceLog.h"

namespace kvr {

void LogConnectionView::setConnectionText(const QString &text)
{
    m_connection = text;
}

void LogConnectionView::setPortText(const QString &text)
{
    // An empty text is remembered but not logged, so the same port is logged again when it
    // returns.
    if (text == m_port)
        return;
    m_port = text;
    if (!text.isEmpty())
        ServiceLog::info(QStringLiteral("Port: ") + text);
}

void LogConnectionView::reportOnlineChange(bool online, const QString &loggerSeries)
{
    ServiceLog::notice(online ? QStringLiteral("ONLINE: KVR1 series ") + loggerSeries
                              : QStringLiteral("OFFLINE"));
    if (m_onlineChanged)
        m_onlineChanged(online, loggerSeries);
}

} // namespace kvr
