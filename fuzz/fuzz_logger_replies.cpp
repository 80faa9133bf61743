// The logger's replies that fill site data: 'A' (one user) and 'J' (one
// controller) through the fetches the decoder makes, 'B' (all users) through
// the bulk transfer and 'K' (all controllers) through "Get from KVR1". The
// first byte picks the command, the slot and whether the transaction
// succeeds; the rest is the reply, of any length ('B' and 'K': repeated up
// to a length the second byte picks). A failed or short
// reply leaves the site as it was; a taken record writes back to the same
// bytes and reads the same.
#include "common/AppState.h"
#include "common/MainShell.h"
#include "common/MessageService.h"
#include "controllers/LoggerControllerFetch.h"
#include "controllers/ControllerTransfers.h"
#include "controllers/LoggerControllerRecord.h"
#include "link/LoggerChannel.h"
#include "site/LoggerUserFetch.h"
#include "site/LoggerUserRecord.h"
#include "site/UserTransfer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace kvr;

namespace {

class ReplyChannel : public LoggerChannel {
public:
    ReplyChannel(QByteArray reply, bool ok) : m_reply(std::move(reply)), m_ok(ok) {}
    bool sendLoggerCommand(const QByteArray &, QByteArray &reply, int, int, bool, bool *) override
    {
        reply = m_reply;
        return m_ok;
    }
    bool sendFrame(const QByteArray &) override { return m_ok; }

private:
    QByteArray m_reply;
    bool m_ok;
};

class QuietShell : public MainShell {
public:
    bool hourglassShown() const override { return m_depth > 0; }
    void beginBusy() override { ++m_depth; }
    void endBusy(bool) override { --m_depth; }
    void setStatusText(const QString &) override {}
    void restoreHintText() override {}
    QString activityText() const override { return {}; }
    void setActivityText(const QString &) override {}
    void processEvents() override {}
    bool eventsTimerEnabled() const override { return true; }
    void setEventsTimerEnabled(bool) override {}
    int depth() const { return m_depth; }

private:
    int m_depth = 0;
};

class CountingMessages : public MessageService {
public:
    MsgButton show(const MessageRequest &) override
    {
        ++shown;
        return MsgOk;
    }
    int shown = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t control = data[0];
    const uint8_t slotByte = data[1];
    const bool ok = (control & 1) != 0;
    const QByteArray reply(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    ReplyChannel channel(reply, ok);
    auto site = std::make_unique<SiteData>();
    const auto before = std::make_unique<SiteData>(*site);

    // The reply repeated up to the full size (second byte odd) or up to a
    // length the second byte picks.
    const auto repeated = [&](qsizetype fullSize, qsizetype step) {
        QByteArray all;
        if (!reply.isEmpty()) {
            const qsizetype length = (slotByte & 1) ? fullSize : qsizetype(slotByte) * step;
            while (all.size() < length)
                all += reply;
            all.truncate(length);
        }
        return all;
    };

    if ((control & 0x32) == 0x22) {
        const QByteArray all = repeated(ControllerTransfers::AllControllersReplySize, 4);
        ReplyChannel bulk(all, ok);
        AppState state;
        QuietShell shell;
        CountingMessages messages;
        ControllerTransfers transfers(state, *site, bulk, shell, messages, {});
        const bool taken = transfers.FetchLoggerControllers();
        if (taken != (ok && all.size() >= ControllerCount * LoggerControllerRecord::Size))
            __builtin_trap();
        if (!taken && site->Controllers != before->Controllers)
            __builtin_trap();
        for (const ControllerStruct &controller : site->Controllers)
            if (taken && LoggerControllerRecord::decode(LoggerControllerRecord::encode(controller)) != controller)
                __builtin_trap();
    } else if ((control & 0x32) == 0x32) {
        const QByteArray all = repeated(UserTransfer::FetchAllReplySize, 157);
        ReplyChannel bulk(all, ok);
        QuietShell shell;
        CountingMessages messages;
        UserTransfer transfer(bulk, shell, messages, *site);
        const bool taken = transfer.FetchAllLoggerUsers();
        if (shell.depth() != 0 || taken != (ok && all.size() >= UserCount * LoggerUserRecord::Size))
            __builtin_trap();
        if (!taken && (site->Users != before->Users || messages.shown != 1))
            __builtin_trap();
        for (const UserStruct &user : site->Users)
            if (taken && user.Code[0] == 0xFF && !user.Name.isEmpty())
                __builtin_trap();
    } else if ((control & 2) == 0) {
        // 'A': slots beyond the site's are asked for too (and refused).
        const int slot = int(slotByte) * 4 + (control >> 6);
        QuietShell shell;
        CountingMessages messages;
        LoggerUserFetch fetch(channel, shell, messages, *site);
        fetch.FetchLoggerUser(slot, (control & 4) != 0, (control & 8) != 0);
        if (shell.depth() != 0)
            __builtin_trap();
        const bool taken = ok && slot < UserCount && reply.size() >= LoggerUserRecord::Size;
        if (!taken && (site->Users != before->Users || (slot < UserCount && messages.shown != 1)))
            __builtin_trap();
        if (taken) {
            const UserStruct user = LoggerUserRecord::decode(reply);
            if (LoggerUserRecord::decode(LoggerUserRecord::encode(user)) != user)
                __builtin_trap();
        }
    } else {
        const int slot = int(slotByte) % 10; // 8 and 9 are no slot
        LoggerControllerFetch fetch(channel, *site);
        const bool fetched = fetch.FetchLoggerController(slot);
        const bool taken = ok && slot < ControllerCount && reply.size() >= LoggerControllerRecord::Size;
        if (fetched != taken || (!taken && site->Controllers != before->Controllers))
            __builtin_trap();
        if (taken) {
            const ControllerStruct &controller = site->Controllers[size_t(slot)];
            if (LoggerControllerRecord::decode(LoggerControllerRecord::encode(controller)) != controller)
                __builtin_trap();
        }
    }
    return 0;
}
