#include "link/ClockTransfer.h"

#include "app/AppState.h"
#include "app/Clock.h"
#include "app/MainShell.h"
#include "app/MessageService.h"
#include "link/ClockPayload.h"
#include "link/LoggerChannel.h"

using namespace Qt::StringLiterals;

namespace kvr {

ClockTransfer::ClockTransfer(AppState &state, LoggerChannel &channel, MainShell &shell,
                             MessageService &messages, const Clock &clock,
                             std::function<void(bool)> setLoggerOnline)
    : state_(state), channel_(channel), shell_(shell), messages_(messages), clock_(clock),
      setLoggerOnline_(std::move(setLoggerOnline))
{
}

bool ClockTransfer::sendClockToLogger(const Confirm &confirm)
{
    const QTimeZone zone = clock_.zone();
    const DaylightRules rules = ClockPayload::rulesFor(zone, clock_.now());

    const std::optional<bool> answer = confirm(state_.SendDLSInfo && !rules.missing);
    if (!answer)
        return false;
    const bool withRules = *answer;
    state_.SendDLSInfo = withRules;
    shell_.setStatusText(u"Sending Time & Date to the Calvex Event Logger"_s);

    // The time is taken now, after the operator has answered.
    const QDateTime local = ClockPayload::timeToSend(clock_.now(), zone, withRules, rules);
    const QByteArray command = ClockPayload::clockCommand(local, withRules ? &rules : nullptr);
    QByteArray reply;
    const bool ok = channel_.sendLoggerCommand(command, reply, 0, 0, false);
    if (!ok) {
        messages_.error(u"Error"_s, u"Communication Error with Calvex Event Logger\r\rTime & Date not set"_s);
        if (setLoggerOnline_)
            setLoggerOnline_(false);
    }
    shell_.restoreHintText();
    return ok;
}

} // namespace kvr
