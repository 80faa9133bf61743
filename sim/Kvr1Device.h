#pragma once
#include "EventBuffer.h"
#include "FaultPlan.h"
#include "FrameParser.h"
#include "LoggerClock.h"
#include "OutputChunk.h"
#include "SimSite.h"
#include "TrafficGenerator.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>

namespace kvr::sim {

struct DeviceConfig {
    QDateTime clockAtStart;                      // logger clock reading at model time 0
    QByteArray series = QByteArrayLiteral("3b"); // digit and letter of the frame reply
    quint64 seed = 1;                            // traffic and fault dice
    double eventsPerMinute = 0;                  // everyday traffic, 0 = quiet
    int bufferCapacity = 20000;                  // events kept, oldest dropped first
    double operationScale = 1.0;                 // scales controller operations ('q', 'r', 17, 22)
    bool demoSite = true;                        // start with the demonstration site
    bool logPowerUp = true;                      // log "KVR1 Power Up" at model time 0
    int preload = 0;                             // everyday events from before the power-up
};

// The KVR1 logger as a pure model: bytes from the line go in with the model
// time in milliseconds, answer chunks come out. It has no timers and no I/O
// of its own; the caller decides when time passes.
class Kvr1Device {
public:
    explicit Kvr1Device(const DeviceConfig &config = {});

    // Bytes received from the computer.
    void receive(QByteArrayView bytes, qint64 nowMs);
    // Lets the everyday traffic and pending follow-up events happen up to now.
    void advanceTo(qint64 nowMs);
    // Everything the logger has to send since the last call, in order.
    QList<OutputChunk> takeOutput();
    bool hasOutput() const { return !m_output.isEmpty(); }
    // True once after a frame struck the unplug fault; downMs = how long to stay out.
    bool takeUnplugRequest(int *downMs);
    // The line went away: a half-received frame is lost.
    void lineLost() { m_parser.reset(); }

    QByteArray series() const { return m_series; }
    bool setSeries(QByteArrayView digitAndLetter);
    double eventRate() const { return m_rate; }
    void setEventRate(double perMinute, qint64 nowMs);
    // Adds count everyday events stamped over the recent past; returns how many the mask kept.
    int preload(int count, qint64 nowMs);
    // Stores a record (stamping it at now when its stamp bytes are 0) unless the
    // logged-event mask leaves its kind out. Returns whether it was stored.
    bool logEvent(QByteArray record, qint64 nowMs);
    bool inject(const EventRequest &request, qint64 nowMs, QString *error, bool *stored);
    quint8 eventMask() const { return m_mask; }
    void setEventMask(quint8 mask) { m_mask = mask; }
    // -1: the controller answers by itself; 0..255: every status reply of it is this.
    void setControllerStatus(int c, int status) { m_forcedStatus[c] = status; }
    int forcedControllerStatus(int c) const { return m_forcedStatus[c]; }
    double operationScale() const { return m_opScale; }
    void setOperationScale(double scale) { m_opScale = qMax(0.0, scale); }

    SimSite &site() { return m_site; }
    const SimSite &site() const { return m_site; }
    EventBuffer &events() { return m_events; }
    const EventBuffer &events() const { return m_events; }
    LoggerClock &clock() { return m_clock; }
    const LoggerClock &clock() const { return m_clock; }
    FaultPlan &faults() { return m_faults; }
    TrafficGenerator &traffic() { return m_traffic; }

    quint64 framesAnswered() const { return m_framesAnswered; }
    // 'F' frames answered with a block; of those the ones given a stray byte
    // (the late fault), and the ones that came while a block handed out with
    // a stray byte still waited for its 'G' (a program fetching it again).
    quint64 blocksHandedOut() const { return m_blocksHandedOut; }
    quint64 lateBlocks() const { return m_lateBlocks; }
    quint64 blocksAgainAfterLate() const { return m_blocksAgainAfterLate; }
    // Told of every block handed out ('F', its records) and acknowledged
    // ('G', the records it removed), for a record of what reached the line.
    using Ledger = std::function<void(char command, QByteArrayView records)>;
    void setLedger(Ledger ledger) { m_ledger = std::move(ledger); }
    QStringList statusLines(qint64 nowMs) const;

    static bool maskAllows(quint8 mask, QByteArrayView record);
    // The three-byte answer of one controller to 17, 22, 'q' and 'r'.
    QByteArray controllerStatusReply(int c, int status) const;

private:
    struct Answer {
        QByteArray data;
        qint64 gapMs = 1;
    };
    void handle(const Frame &frame, qint64 nowMs);
    bool accepts(const Frame &frame) const;
    Answer execute(const Frame &frame, qint64 nowMs);
    int statusFor(int c, int user, bool settingsJob, QByteArrayView newRecord = {}) const;
    qint64 scaled(qint64 ms) const { return qint64(double(ms) * m_opScale); }
    void emitChunk(qint64 gapMs, const QByteArray &bytes);
    void scheduleNextEvent(qint64 fromMs);
    void emitFollowUps(qint64 uptoMs);
    QByteArray randomBytes(int n);

    SimSite m_site;
    LoggerClock m_clock;
    EventBuffer m_events;
    TrafficGenerator m_traffic;
    FaultPlan m_faults;
    FrameParser m_parser;
    QList<OutputChunk> m_output;
    QByteArray m_series;
    quint8 m_mask = 0xFF;
    double m_rate = 0;
    double m_opScale = 1.0;
    qint64 m_nextEventMs = -1;
    SimRandom m_rateRng;
    int m_forcedStatus[SimSite::ControllerSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool m_unplugRequested = false;
    qint64 m_deafUntilMs = -1; // restarting after the reboot fault
    Ledger m_ledger;
    quint64 m_framesAnswered = 0;
    quint64 m_blocksHandedOut = 0;
    quint64 m_lateBlocks = 0;
    quint64 m_blocksAgainAfterLate = 0;
    bool m_lateAwaitsAck = false;
};

} // namespace kvr::sim
