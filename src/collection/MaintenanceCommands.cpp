/*
 * Sends the logger two operator commands: one sets its read position to a chosen time, the other
 * clears its event buffer. Both first check the operator's level, then hold the events timer off
 * while the operator is asked and the command goes out. A cancelled question sends nothing.
 */
#include "collection/MaintenanceCommands.h"

#include "common/AppState.h"
#include "common/MainShell.h"
#include "common/MessageService.h"
#include "link/LoggerChannel.h"
#include "site/SiteData.h"

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

constexpr char SetReadPosition = 23;
constexpr char ClearBuffer = char(146);

// Restores the events timer's enabled state however we leave.
class TimerPause {
public:
    explicit TimerPause(MainShell &shell) : m_shell(shell), m_wasEnabled(shell.eventsTimerEnabled())
    {
        // The old state was read in the initializer list, before this switches the timer off, so a
        // timer that was already off stays off afterwards.
        m_shell.setEventsTimerEnabled(false);
    }
    ~TimerPause() { m_shell.setEventsTimerEnabled(m_wasEnabled); }
    TimerPause(const TimerPause &) = delete;
    TimerPause &operator=(const TimerPause &) = delete;

private:
    MainShell &m_shell;
    bool m_wasEnabled;
};

} // namespace

MaintenanceCommands::MaintenanceCommands(LoggerChannel &channel, MessageService &messages, MainShell &shell,
                                         const AppState &state, SetOnlineFn setLoggerOnline)
    : m_channel(channel), m_messages(messages), m_shell(shell), m_state(&state),
      m_setLoggerOnline(std::move(setLoggerOnline))
{
}

MaintenanceCommands::MaintenanceCommands(LoggerChannel &channel, MessageService &messages, MainShell &shell,
                                         SetOnlineFn setLoggerOnline)
    : m_channel(channel), m_messages(messages), m_shell(shell), m_state(nullptr),
      m_setLoggerOnline(std::move(setLoggerOnline))
{
}

bool MaintenanceCommands::mayRun() const
{
    // Read anew at each call, so a change of operator counts at once. Without an AppState or a
    // current operator the commands are refused.
    return m_state && m_state->CurrentOperator && m_state->CurrentOperator->Level == 1;
}

QByteArray MaintenanceCommands::readPositionCommand(const QDateTime &start)
{
    const QDate date = start.date();
    const QTime time = start.time();
    QByteArray command;
    // 7 counts the bytes after it. 5 March 2024, 14:30 becomes 7, 23, 0, 30, 14, 5, 3, 24; the
    // seconds of start are not sent.
    command.append(char(7)).append(SetReadPosition).append(char(0));
    command.append(char(time.minute())).append(char(time.hour()));
    command.append(char(date.day())).append(char(date.month())).append(char(date.year() % 100));
    return command;
}

void MaintenanceCommands::getEventsFrom(const AskStartFn &askStart)
{
    if (!mayRun())
        return;
    TimerPause pause(m_shell);
    const std::optional<QDateTime> start = askStart();
    if (!start)
        return;
    QByteArray reply;
    // A failed exchange here also marks the logger offline, unlike a failed clear, which is only
    // reported.
    if (!m_channel.sendLoggerCommand(readPositionCommand(*start), reply, 0, 200, false)) {
        m_messages.error(u"Error"_s, u"Communication Error with Calvex Event Logger"_s);
        m_setLoggerOnline(false);
    }
}

void MaintenanceCommands::clearEventBuffer()
{
    if (!mayRun())
        return;
    TimerPause pause(m_shell);
    if (!m_messages.askYesNo(u"Clear Event Buffer"_s, u"Clear the Event Buffer in the KVR1?"_s,
                             MsgIcon::Warning, true))
        return;
    QByteArray command(1, '\x01');
    command.append(ClearBuffer);
    if (!m_channel.sendFrame(command))
        m_messages.error(u"Error"_s, u"Event Buffer Clear failed"_s);
}

} // namespace kvr
