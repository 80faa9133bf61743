#pragma once
#include <functional>
#include <optional>

namespace kvr {

struct AppState;
class Clock;
class LoggerChannel;
class MainShell;
class MessageService;

// "&Transfer Time && Date to KVR1": sets the logger's clock from the
// computer's, optionally with the local daylight-saving rules.
class ClockTransfer {
public:
    // Shows the confirmation with the daylight-saving box set as given;
    // returns the box's state on Yes, nothing on No.
    using Confirm = std::function<std::optional<bool>(bool sendDaylightInfo)>;

    ClockTransfer(AppState &state, LoggerChannel &channel, MainShell &shell, MessageService &messages,
                  const Clock &clock, std::function<void(bool)> setLoggerOnline);

    // Returns true when the clock was sent and acknowledged.
    bool sendClockToLogger(const Confirm &confirm);

private:
    AppState &m_state;
    LoggerChannel &m_channel;
    MainShell &m_shell;
    MessageService &m_messages;
    const Clock &m_clock;
    std::function<void(bool)> m_setLoggerOnline;
};

} // namespace kvr
