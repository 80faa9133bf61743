/*
 * Two commands for operators of level 1: set the logger's read position to a chosen moment, and
 * clear its event buffer. Both check mayRun() first, then hold the events timer off while the user
 * is asked and the command is sent, and report a failure in a message box. Success shows nothing.
 */
#include "events/MaintenanceCommands.h"

#include "app/AppState.h"
#include "app/MainShell.h"
#include "app/MessageService.h"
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
    // The old state is read in the initialiser list, before the body switches the timer off.
    explicit TimerPause(MainShell &shell) : shell_(shell), wasEnabled_(shell.eventsTimerEnabled())
    {
        shell_.setEventsTimerEnabled(false);
    }
    // Puts back the state found rather than switching on, so a timer that was already off stays
    // off.
    ~TimerPause() { shell_.setEventsTimerEnabled(wasEnabled_); }
    // A copy would restore the timer a second time, and perhaps too early.
    TimerPause(const TimerPause &) = delete;
    TimerPause &operator=(const TimerPause &) = delete;

private:
    MainShell &shell_;
    bool wasEnabled_;
};

} // namespace

MaintenanceCommands::MaintenanceCommands(LoggerChannel &channel, MessageService &messages, MainShell &shell,
                                         const AppState &state, SetOnlineFn setLoggerOnline)
    : channel_(channel), messages_(messages), shell_(shell), state_(&state),
      setLoggerOnline_(std::move(setLoggerOnline))
{
}

// Without a state mayRun() is false, so both commands return before they ask or send anything.
MaintenanceCommands::MaintenanceCommands(LoggerChannel &channel, MessageService &messages, MainShell &shell,
                                         SetOnlineFn setLoggerOnline)
    : channel_(channel), messages_(messages), shell_(shell), state_(nullptr),
      setLoggerOnline_(std::move(setLoggerOnline))
{
}

bool MaintenanceCommands::mayRun() const
{
    return state_ && state_->CurrentOperator && state_->CurrentOperator->Level == 1;
}

QByteArray MaintenanceCommands::readPositionCommand(const QDateTime &start)
{
    const QDate date = start.date();
    const QTime time = start.time();
    QByteArray command;
    // The leading 7 counts the bytes after it. 5 March 2024, 14:30 becomes 7, 23, 0, 30, 14, 5, 3,
    // 24; seconds are dropped.
    command.append(char(7)).append(SetReadPosition).append(char(0));
    command.append(char(time.minute())).append(char(time.hour()));
    command.append(char(date.day())).append(char(date.month())).append(char(date.year() % 100));
    return command;
}

void MaintenanceCommands::getEventsFrom(const AskStartFn &askStart)
{
    if (!mayRun())
        return;
    // Paused before the question, so no tick starts a transaction while the answer is awaited.
    TimerPause pause(shell_);
    const std::optional<QDateTime> start = askStart();
    // No start chosen: nothing is sent, and the pause ends on return.
    if (!start)
        return;
    QByteArray reply;
    if (!channel_.sendLoggerCommand(readPositionCommand(*start), reply, 0, 200, false)) {
        messages_.error(u"Error"_s, u"Communication Error with Calvex Event Logger"_s);
        // A failed transaction here also marks the logger offline; a failed clear only shows its
        // message.
        setLoggerOnline_(false);
    }
}

void MaintenanceCommands::clearEventBuffer()
{
    if (!mayRun())
        return;
    TimerPause pause(shell_);
    if (!messages_.askYesNo(u"Clear Event Buffer"_s, u"Clear the Event Buffer in the KVR1?"_s,
                            MsgIcon::Warning, true))
        return;
    QByteArray command(1, '\x01');
    command.append(ClearBuffer);
    if (!channel_.sendFrame(command))
        messages_.error(u"Error"_s, u"Event Buffer Clear failed"_s);
}

} // namespace kvr
