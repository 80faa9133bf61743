#pragma once
#include <QByteArray>
#include <QDateTime>

#include <functional>
#include <optional>

namespace kvr {

class LoggerChannel;
class MainShell;
class MessageService;
struct AppState;

// The two hidden maintenance functions of the main window: make the logger
// deliver its events again from a chosen moment, and clear its event buffer.
// Both keep the events timer off while they run. Both change what the logger
// holds, so they answer only to a logged-in operator of level 1 (the level
// that may change the logger's settings); for anyone else the words do
// nothing.
class MaintenanceCommands {
public:
    using AskStartFn = std::function<std::optional<QDateTime>()>; // the dialog; nullopt = Cancel
    using SetOnlineFn = std::function<void(bool)>;

    MaintenanceCommands(LoggerChannel &channel, MessageService &messages, MainShell &shell,
                        const AppState &state, SetOnlineFn setLoggerOnline);

    // Without the state nobody is known to be logged in, so the commands
    // never run; kept only until every caller passes the state.
    [[deprecated("pass the AppState: only a level 1 operator may use the maintenance "
                 "words")]] MaintenanceCommands(LoggerChannel &channel, MessageService &messages,
                                                MainShell &shell, SetOnlineFn setLoggerOnline);

    bool mayRun() const;

    // Get-events word: asks for the start; on OK sends command 23. A failure
    // is reported and takes the connection offline.
    void getEventsFrom(const AskStartFn &askStart);

    // Clear-buffer word: asks first (No is the default), then sends 146.
    void clearEventBuffer();

    // 7, 23, then 0, minute, hour, day, month, year mod 100 as plain numbers.
    static QByteArray readPositionCommand(const QDateTime &start);

private:
    LoggerChannel &m_channel;
    MessageService &m_messages;
    MainShell &m_shell;
    const AppState *m_state;
    SetOnlineFn m_setLoggerOnline;
};

} // namespace kvr
