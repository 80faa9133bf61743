/*
 * Asks the operator, then sends a single clock command to the logger. The daylight-saving rules
 * are worked out before the question because a zone that could not be read presets the box to off;
 * the same rules later shape both the time and the command. A No returns before the state or the
 * status text is touched.
 */
#include "link/ClockTransfer.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MainShell.h"
#include "common/MessageService.h"
#include "link/ClockPayload.h"
#include "link/LoggerChannel.h"

using namespace Qt::StringLiterals;

namespace kvr {

ClockTransfer::ClockTransfer(AppState &state, LoggerChannel &channel, MainShell &shell,
                             MessageService &messages, const Clock &clock,
                             std::function<void(bool)> setLoggerOnline)
    : m_state(state), m_channel(channel), m_shell(shell), m_messages(messages), m_clock(clock),
      m_setLoggerOnline(std::move(setLoggerOnline))
{
}

bool ClockTransfer::sendClockToLogger(const Confirm &confirm)
{
    const QTimeZone zone = m_clock.zone();
    const DaylightRules rules = ClockPayload::rulesFor(zone, m_clock.now());

    const std::optional<bool> answer = confirm(m_state.SendDLSInfo && !rules.missing);
    if (!answer)
        return false;
    const bool withRules = *answer;
    // Stored before the sending, so the choice presets the box next time even if the transfer
    // fails.
    m_state.SendDLSInfo = withRules;
    m_shell.setStatusText(u"Sending Time & Date to the Calvex Event Logger"_s);

    // The time is taken now, after the operator has answered.
    const QDateTime local = ClockPayload::timeToSend(m_clock.now(), zone, withRules, rules);
    const QByteArray command = ClockPayload::clockCommand(local, withRules ? &rules : nullptr);
    QByteArray reply;
    // A count of 0 requests no data bytes after the acknowledgement, so success alone decides the
    // result.
    const bool ok = m_channel.sendLoggerCommand(command, reply, 0, 0, false);
    if (!ok) {
        m_messages.error(u"Error"_s, u"Communication Error with Calvex Event Logger\r\rTime & Date not set"_s);
        if (m_setLoggerOnline)
            m_setLoggerOnline(false);
    }
    m_shell.restoreHintText();
    return ok;
}

} // namespace kvr
