/*
 * Answers message requests without waiting: the text goes to the log at a priority chosen by the
 * icon, and show() returns the default button.
 */
#include "service/LogMessageService.h"

#include "service/ServiceLog.h"

namespace kvr {

namespace {
ServiceLog::Priority priorityOf(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error:
        return ServiceLog::Error;
    case MsgIcon::Warning:
        return ServiceLog::Warning;
    case MsgIcon::Question:
        return ServiceLog::Notice;
    default:
        return ServiceLog::Info;
    }
}
} // namespace

MsgButton LogMessageService::show(const MessageRequest &request)
{
    notice(request);
    return request.defaultButton;
}

void LogMessageService::notice(const MessageRequest &request)
{
    // Title "Port" with text "busy" gives "Port: busy".
    const QString text =
        request.title.isEmpty() ? request.text : request.title + QStringLiteral(": ") + request.text;
    ServiceLog::write(priorityOf(request.icon), text);
}

} // namespace kvr
