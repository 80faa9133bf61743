#pragma once
#include "site/SiteData.h"

namespace kvr {

class LoggerChannel;
class MainShell;
class MessageService;

// Reads one user slot back from the logger (command 'A') after a change made
// at a controller's keypad.
class LoggerUserFetch {
public:
    LoggerUserFetch(LoggerChannel &channel, MainShell &shell, MessageService &messages, SiteData &site);

    // On success the slot always takes the output modes and the valid-from
    // stamp, the name only with takeName and the code only with takeCode. A
    // failure is reported and leaves the slot as it was. Does not save.
    void FetchLoggerUser(int slot, bool takeName, bool takeCode);

    static QByteArray command(int slot); // 4, 'A', slot high, slot low, 1
    static constexpr int ReplySize = 51; // the record, then 2 bytes we ignore
    static constexpr int ReplyTimeoutMs = 200;

private:
    LoggerChannel &m_channel;
    MainShell &m_shell;
    MessageService &m_messages;
    SiteData &m_site;
};

} // namespace kvr
