#pragma once
#include "site/SiteData.h"

#include <QByteArray>

namespace kvr {

class LoggerChannel;

// Reads one controller slot back from the logger (command 'J'), for the event
// decoder after a controller was changed or showed up unknown.
class LoggerControllerFetch {
public:
    LoggerControllerFetch(LoggerChannel &channel, SiteData &site);

    // Slot 0..7. True when the record arrived and was taken; a failure
    // changes nothing and shows nothing. Does not save: the caller decides.
    [[nodiscard]] bool FetchLoggerController(int slot);

    static QByteArray command(int slot);  // 2, 'J', slot
    static constexpr int ReplySize = 116; // the record, then 2 bytes we ignore
    static constexpr int ReplyTimeoutMs = 200;

private:
    LoggerChannel &m_channel;
    SiteData &m_site;
};

} // namespace kvr
