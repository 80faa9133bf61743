#pragma once
#include "site/SiteData.h"

#include <QByteArray>

#include <functional>

class QObject;

namespace kvr {

struct AppState;
class LoggerChannel;
class MainShell;
class MessageService;

// Every exchange about controllers with the logger: reading the logged-event
// choice and all slots ('I', 'K'), sending the choice and all slots (20, then
// 21 for each slot), sending one slot after an edit (21, or 22 to pass it on
// to the controller), and asking the logger to upload the users of a
// controller ('q') or to reprogram one ('r'). The controllers' answers to 22,
// 'q' and 'r' go to the error report; a controller that failed is not a
// communication error.
class ControllerTransfers {
public:
    struct Hooks {
        // ReportControllerErrors: slot 0..7 and its 3-byte status reply;
        // returns whether a report was shown.
        std::function<bool(int slot, const QByteArray &reply)> reportControllerErrors;
        // FetchAllLoggerUsers and SendAllUsersToLogger: true on success; each
        // reports its own failure.
        std::function<bool()> fetchAllUsers;
        std::function<bool()> sendAllUsers;
        // SaveSiteData.
        std::function<void()> saveSiteData;
    };

    ControllerTransfers(AppState &state, SiteData &site, LoggerChannel &channel, MainShell &shell,
                        MessageService &messages, Hooks hooks);

    // "&Get from KVR1": asks, then 'I' and 'K'. The slots are not saved here;
    // they reach the data file with the next save.
    void GetSettingsFromLoggerMenuItemClick();
    // "&Send to KVR1": asks, then the logged-event choice (20) and the eight
    // slots (21), stopping at the first failure.
    void SendSettingsToLoggerMenuItemClick();

    // 'K': replaces all eight slots. Returns true on success; a failure
    // changes nothing and shows nothing.
    [[nodiscard]] bool FetchLoggerControllers();
    // One slot as stored, to the logger (21) or on to the controller too
    // (22, with its error report). Shows the communication error itself;
    // returns true when the logger took it.
    bool SendControllerSlot(int slot, bool toController);

    // The controllers window's upload and reprogram of a slot. panelEnabled
    // switches the window's buttons off for the length of the operation.
    void UploadFrom(int slot, const std::function<void(bool)> &panelEnabled);
    void Reprogram(int slot, const std::function<void(bool)> &panelEnabled);

    // The window's commands wait for the line like the menu's (see
    // LoggerChannel::whenLineFree).
    void whenLineFree(QObject *context, std::function<void()> command);

    // Commands 21/22: N = 116, the code, the slot, the slot's record.
    static QByteArray storeCommand(bool toController, int slot, const ControllerStruct &controller);
    // 'q' and 'r': N = 2, the code, the slot.
    static QByteArray slotCommand(char code, int slot);

    static constexpr int SettingsReplySize = 12;
    static constexpr int AllControllersReplySize = 914; // 8 records and 2 bytes we ignore
    static constexpr int ReadTimeoutMs = 200;
    static constexpr int StatusReplySize = 3;
    static constexpr int StoreAndSendTimeoutMs = 10000;
    static constexpr int UploadTimeoutMs = 150000;
    static constexpr int ReprogramTimeoutMs = 360000;

private:
    bool report(int slot, const QByteArray &reply);
    void communicationError();

    AppState &m_state;
    SiteData &m_site;
    LoggerChannel &m_channel;
    MainShell &m_shell;
    MessageService &m_messages;
    Hooks m_hooks;
};

} // namespace kvr
