// GetNewEvents fed any reply bytes. Each 'F' takes from the input: one
// control byte (bit 0 set: the transaction succeeds; bit 1: the late byte;
// bit 2: quiet fetch, first call only), a 2-byte reply size, then that many
// reply bytes (fewer at the end of the input), so the length field and the
// bytes that really came can disagree.
#include "FuzzSite.h"

#include "collection/EventRetriever.h"
#include "common/MainShell.h"
#include "link/LoggerChannel.h"

#include <cstddef>
#include <cstdint>

using namespace kvr;

namespace {

class FuzzChannel : public LoggerChannel {
public:
    FuzzChannel(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool sendLoggerCommand(const QByteArray &command, QByteArray &reply, int, int, bool, bool *late) override
    {
        reply.clear();
        if (command.size() < 2 || command[1] != 'F')
            return true;
        if (m_at >= m_size)
            return false;
        const uint8_t control = m_data[m_at++];
        if (late)
            *late = (control & 2) != 0;
        size_t length = 0;
        if (m_at + 2 <= m_size) {
            length = (size_t(m_data[m_at]) << 8 | m_data[m_at + 1]) % 1100;
            m_at += 2;
        }
        length = std::min(length, m_size - m_at);
        reply = QByteArray(reinterpret_cast<const char *>(m_data + m_at), qsizetype(length));
        m_at += length;
        return (control & 1) != 0;
    }
    bool sendFrame(const QByteArray &) override { return true; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

class QuietShell : public MainShell {
public:
    bool hourglassShown() const override { return depth > 0; }
    void beginBusy() override { ++depth; }
    void endBusy(bool) override { --depth; }
    void setStatusText(const QString &) override {}
    void restoreHintText() override {}
    QString activityText() const override { return {}; }
    void setActivityText(const QString &) override {}
    void processEvents() override {}
    bool eventsTimerEnabled() const override { return timer; }
    void setEventsTimerEnabled(bool enabled) override { timer = enabled; }
    int depth = 0;
    bool timer = true;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    auto site = fuzz::makeFuzzSite();
    fuzz::FuzzSiteSync sync(*site);
    EventDecoder decoder(*site, sync);
    FuzzChannel channel(data, size);
    QuietShell shell;
    size_t logged = 0;
    EventRetriever retriever(channel, shell, decoder, [&](const EventStruct &) { ++logged; });
    retriever.GetNewEvents((data[0] & 4) != 0);
    // The busy state and the timer always come back as they were.
    if (shell.depth != 0 || !shell.timer)
        __builtin_trap();
    // Never more events than whole records the input could hold.
    if (logged > size / 10)
        __builtin_trap();
    return 0;
}
