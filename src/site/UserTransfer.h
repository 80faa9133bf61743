#pragma once
#include "site/SiteData.h"

#include <QByteArray>

namespace kvr {

class LoggerChannel;
class MainShell;
class MessageService;

// The bulk transfers of the user slots between the site data and the logger:
// all 800 fetched with 'B', all 800 sent one by one with command 18. Each
// shows the busy state of a transfer itself; neither saves the data file nor
// touches the name history.
class UserTransfer {
public:
    UserTransfer(LoggerChannel &channel, MainShell &shell, MessageService &messages, SiteData &site);

    // Replaces every slot from the logger; a slot whose code byte 0 is FF
    // comes back blank whatever name the logger holds. A failure is reported
    // and changes nothing. Returns true on success.
    [[nodiscard]] bool FetchAllLoggerUsers();
    // Writes every slot, free ones too, stopping at the first failed
    // transaction (reported to the operator). Returns true on success.
    [[nodiscard]] bool SendAllUsersToLogger();

    // Takes a 'B' reply (at least 800 records) into the site's slots.
    static void applyAllUsers(SiteData &site, const QByteArray &reply);

    static QByteArray fetchAllCommand(); // 1, 'B'
    static constexpr int FetchAllReplySize = UserCount * 49 + 2; // the records, then 2 bytes we ignore
    static constexpr int FetchAllTimeoutMs = 200;

    // The menu items' questions and the failure texts.
    static QString getQuestionTitle();
    static QString getQuestion();
    static QString sendQuestionTitle();
    static QString sendQuestion();

private:
    void beginTransfer(const QString &status);
    void endTransfer();

    LoggerChannel &m_channel;
    MainShell &m_shell;
    MessageService &m_messages;
    SiteData &m_site;
    bool m_ownBusy = false;
};

} // namespace kvr
