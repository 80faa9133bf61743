/*
 * Answers a computer's frames the way the KVR1 logger would, including deliberately faulty
 * answers. Bytes given to receive() become frames; handle() lets the fault plan interfere, has
 * accepts() check the payload, runs execute() and queues chunks until takeOutput() collects them.
 * Events made here go through logEvent(), which applies the mask and stamps the record, whether
 * they come from traffic, an injection or the logger itself. Model time comes only from the
 * caller: advanceTo() generates the traffic due by then, and a long controller operation is a gap
 * on a chunk, not a wait.
 */
#include "Kvr1Device.h"

#include "KeypadCode.h"

#include <QtEndian>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kvr::sim {

namespace {

// Several codes are the ASCII letters used in the header's comments: 0x46 is 'F', 0x47 'G', 0x71
// 'q' and 0x72 'r'.
enum Code : quint8 {
    SetClock = 16,
    StoreUserAndSend = 17,
    StoreUser = 18,
    SetEventMask = 20,
    StoreController = 21,
    StoreControllerAndSend = 22,
    RewindEvents = 23,
    Status = 0x40,
    ReadUser = 0x41,
    ReadAllUsers = 0x42,
    EventCount = 0x45,
    EventBlock = 0x46,
    AckBlock = 0x47,
    ReadSettings = 0x49,
    ReadController = 0x4A,
    ReadAllControllers = 0x4B,
    Ping = 0x70,
    Upload = 0x71,
    Reprogram = 0x72,
    ClearEvents = 0x92,
};

// Reply byte sent after the frame reply once a frame is accepted. It has the same value as
// AckBlock, which travels the other way.
constexpr char Ack = 0x47;
constexpr quint8 FirmwareVersion = 0x23;

// Controller answers (first byte of a status reply).
constexpr int Disconnected = 235, NotSetUp = 236, ManagementCodeError = 237;

// The 16-bit complement the logger appends to its bulk replies.
QByteArray withTrailer(QByteArray data)
{
    // Example: data 01 02 sums to 3, so the trailer is FF FD. Data sum plus trailer is 0 modulo
    // 65536, and empty data gets 00 00.
    quint16 sum = 0;
    for (char c : std::as_const(data))
        sum = quint16(sum + quint8(c));
    const quint16 check = quint16(-sum);
    data.append(char(check >> 8));
    data.append(char(check & 0xFF));
    return data;
}

} // namespace

Kvr1Device::Kvr1Device(const DeviceConfig &config)
    : m_site(config.demoSite ? SimSite::demo() : SimSite()), m_clock(config.clockAtStart),
      m_events(config.bufferCapacity), m_traffic(m_site, config.seed), m_faults(config.seed * 31 + 7),
      m_series(config.series), m_opScale(config.operationScale), m_rateRng(config.seed * 131 + 17)
{
    // A malformed series falls back to "3b", because handle() cuts its replies out of exactly two
    // characters.
    if (!setSeries(config.series))
        m_series = QByteArrayLiteral("3b");
    // preload() derives its spacing from the rate, so the rate has to be in place before it runs.
    m_rate = qMax(0.0, config.eventsPerMinute);
    if (config.preload > 0) // the history comes before this power-up
        preload(config.preload, 0);
    if (config.logPowerUp)
        logEvent(QByteArray("\xF0\xFF\0\0\0\0\0\0\0\0", 10), 0);
    // Called last, so the first live event is scheduled from model time 0, after the history and
    // the power-up record.
    setEventRate(config.eventsPerMinute, 0);
}

bool Kvr1Device::setSeries(QByteArrayView s)
{
    if (s.size() != 2 || s[0] < '1' || s[0] > '9' || s[1] < 'a' || s[1] > 'z')
        return false;
    m_series = s.toByteArray();
    return true;
}

// Drops the event already scheduled and draws a new gap from nowMs. With rate 0, m_nextEventMs
// stays at -1, meaning nothing is scheduled.
void Kvr1Device::setEventRate(double perMinute, qint64 nowMs)
{
    m_rate = qMax(0.0, perMinute);
    m_nextEventMs = -1;
    if (m_rate > 0)
        scheduleNextEvent(nowMs);
}

void Kvr1Device::scheduleNextEvent(qint64 fromMs)
{
    // Arrivals of a Poisson stream: exponential gaps around the mean.
    const double mean = 60000.0 / m_rate;
    // At 60 events a minute the mean is 1000 ms, and a draw of 0.5 gives a gap of about 693 ms.
    const double gap = -std::log(1.0 - m_rateRng.unit()) * mean;
    // The 20 ms floor makes each step move time forward, which the catch-up loop in advanceTo()
    // needs in order to end.
    m_nextEventMs = fromMs + qMax<qint64>(20, qint64(gap));
}

// Only group 4 and the F records with second byte 10 to 14 hex can be masked out. A record
// starting F0 12, for example, is kept only while bit 0 is set. The logger's own F0 FD, F0 FE and
// F0 FF records reach the default and are stored whatever the mask. The caller guarantees at least
// two bytes.
bool Kvr1Device::maskAllows(quint8 mask, QByteArrayView r)
{
    const int group = quint8(r[0]) >> 4;
    if (group == 0x4)
        return mask & 0x10;
    if (group != 0xF)
        return true;
    switch (quint8(r[1])) {
    case 0x10:
    case 0x11:
        return mask & 0x08;
    case 0x12:
        return mask & 0x01;
    case 0x13:
        return mask & 0x04;
    case 0x14:
        return mask & 0x02;
    default:
        return true;
    }
}

bool Kvr1Device::logEvent(QByteArray record, qint64 nowMs)
{
    // The size check comes first because maskAllows() and the stamp code below index the record
    // without checks of their own.
    if (record.size() != EventBuffer::RecordSize)
        return false;
    if (!maskAllows(m_mask, record))
        return false;
    // A stamp of 0 means not stamped yet. The time is written little-endian at offset 6 of this
    // function's own copy; a record that brings a stamp keeps it.
    if (EventBuffer::stampOf(record) == 0)
        qToLittleEndian<quint32>(m_clock.stampAt(nowMs), record.data() + 6);
    m_events.append(record);
    return true;
}

// The result tells whether a record could be made, and *stored whether the mask let it in. On
// false, *stored is left unwritten.
bool Kvr1Device::inject(const EventRequest &request, qint64 nowMs, QString *error, bool *stored)
{
    const QByteArray r = m_traffic.make(request, nowMs, error);
    if (r.isEmpty())
        return false;
    *stored = logEvent(r, nowMs);
    return true;
}

// Each follow-up is logged at its own due time, not at uptoMs, so its stamp does not depend on how
// often the caller advances the model.
void Kvr1Device::emitFollowUps(qint64 uptoMs)
{
    const auto due = m_traffic.takeDue(uptoMs);
    for (const auto &f : due)
        logEvent(f.record, f.dueMs);
}

void Kvr1Device::advanceTo(qint64 nowMs)
{
    m_parser.push({}, nowMs); // forget a frame that stopped half-way
    if (m_rate > 0 && m_nextEventMs >= 0) {
        // After a long stall (a suspended host) do not flood the buffer.
        if (nowMs - m_nextEventMs > 600000)
            m_nextEventMs = nowMs;
        // Follow-ups due before an event are logged ahead of it, which keeps the buffer in time
        // order.
        while (m_nextEventMs <= nowMs) {
            emitFollowUps(m_nextEventMs);
            logEvent(m_traffic.next(m_nextEventMs), m_nextEventMs);
            scheduleNextEvent(m_nextEventMs);
        }
    }
    // Covers the stretch after the last traffic event, and also follow-ups of injected events when
    // the rate is 0.
    emitFollowUps(nowMs);
}

int Kvr1Device::preload(int count, qint64 nowMs)
{
    // Spread over the recent past at the traffic rate (one every 90 s when quiet).
    const double spacing = m_rate > 0 ? 60000.0 / m_rate : 90000.0;
    // Starts far enough back for count average steps: 100 events at 90 s begin 9000 s before
    // nowMs. From the constructor these times are negative, which the clock accepts.
    double t = double(nowMs) - double(count) * spacing;
    int stored = 0;
    // A mask that drops records could keep stored below count forever, so the tries are limited to
    // 4 * count + 16. A draw of 0.5 advances t by exactly one spacing, since 0.2 + 1.6 * 0.5 is 1.
    for (int guard = 0; stored < count && guard < 4 * count + 16;
         ++guard, t += spacing * (0.2 + 1.6 * m_rateRng.unit())) {
        // The random steps can overshoot, so late events are held at nowMs rather than stamped in
        // the future.
        const qint64 at = qMin(nowMs, qint64(t));
        for (const auto &f : m_traffic.takeDue(at))
            if (stored < count && logEvent(f.record, f.dueMs))
                ++stored;
        if (stored < count && logEvent(m_traffic.next(at), at))
            ++stored;
    }
    return stored;
}

bool Kvr1Device::takeUnplugRequest(int *downMs)
{
    // Reading the request clears it, so one struck frame unplugs the line once. *downMs is written
    // only when the result is true.
    if (!m_unplugRequested)
        return false;
    m_unplugRequested = false;
    *downMs = m_faults.parameter(Fault::Unplug);
    return true;
}

QList<OutputChunk> Kvr1Device::takeOutput()
{
    // Swaps in an empty list, so a chunk is handed over once and later answers start a fresh
    // queue.
    return std::exchange(m_output, {});
}

void Kvr1Device::emitChunk(qint64 gapMs, const QByteArray &bytes)
{
    // Empty answers are dropped together with their gap. The lag fault therefore appends its empty
    // chunk directly, since there the delay is the whole point.
    if (!bytes.isEmpty())
        m_output.append(OutputChunk{gapMs, bytes});
}

QByteArray Kvr1Device::randomBytes(int n)
{
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(m_faults.random().below(256));
    return b;
}

void Kvr1Device::receive(QByteArrayView bytes, qint64 nowMs)
{
    // One call may complete several frames or none; the parser keeps a partial frame for the next
    // call.
    const QList<Frame> frames = m_parser.push(bytes, nowMs);
    for (const Frame &f : frames)
        handle(f, nowMs);
}

// Checks payload length and ranges before anything is changed. execute() indexes the payload and
// the slot tables without further checks, so a new command needs its conditions here first.
bool Kvr1Device::accepts(const Frame &f) const
{
    const QByteArray &p = f.payload;
    const auto byte = [&](int i) { return int(quint8(p[i])); };
    switch (f.code) {
    case SetClock: {
        // The clock is set on a copy, so the full validation of set() runs without touching the
        // real clock.
        LoggerClock trial = m_clock;
        return trial.set(p, 0);
    }
    case StoreUserAndSend:
    case StoreUser:
        // The user number is sent high byte first: 01 02 means slot 258.
        return p.size() == 2 + SimSite::UserRecordSize && (byte(0) << 8 | byte(1)) < SimSite::UserSlots;
    case SetEventMask:
        return p.size() == 10;
    case StoreController:
    case StoreControllerAndSend:
        return p.size() == 1 + SimSite::ControllerRecordSize && byte(0) < SimSite::ControllerSlots;
    case RewindEvents:
        // Bytes 1 to 5 are minute, hour, day, month and year in plain binary; byte 0 is not
        // examined. Day 31 passes in every month, in line with the 31-day months of the stamps.
        return p.size() == 6 && byte(1) < 60 && byte(2) < 24 && byte(3) >= 1 && byte(3) <= 31 &&
               byte(4) >= 1 && byte(4) <= 12 && byte(5) < 100;
    case ReadUser:
        return p.size() == 3 && (byte(0) << 8 | byte(1)) < SimSite::UserSlots;
    case ReadController:
    case Upload:
    case Reprogram:
        return p.size() == 1 && byte(0) < SimSite::ControllerSlots;
    case Status:
    case ReadAllUsers:
    case EventCount:
    case EventBlock:
    case AckBlock:
    case ReadSettings:
    case ReadAllControllers:
        return p.isEmpty();
    default:
        return false; // a code this logger does not know: frame reply only
    }
}

// Runs one frame through the fault stages in a fixed order. Faults up to the missing
// acknowledgement strike before execute() and leave the frame's command undone; the later ones
// damage only the reply, so the command has taken effect even if the computer cannot read the
// answer.
void Kvr1Device::handle(const Frame &f, qint64 nowMs)
{
    m_faults.setFrameCode(f.code);
    if (nowMs < m_deafUntilMs)
        return; // still starting up
    // The code is tested first, so the reboot fault is only drawn for an acknowledgement.
    if (f.code == AckBlock && m_faults.fire(Fault::Reboot)) {
        // Power lost between a block and its acknowledgement: the stored
        // events stay, the block in flight is handed out again.
        m_deafUntilMs = nowMs + m_faults.parameter(Fault::Reboot);
        m_events.forgetBlock();
        logEvent(QByteArray("\xF0\xFF\0\0\0\0\0\0\0\0", 10), nowMs);
        return;
    }
    if (m_faults.fire(Fault::Unplug)) {
        // The device has no line of its own to drop; the caller learns of it through
        // takeUnplugRequest().
        m_unplugRequested = true;
        return;
    }
    if (m_faults.fire(Fault::NoReply))
        return;
    // A busy logger: the whole answer, frame reply included, comes late, and
    // what is asked meanwhile is answered after it.
    if (m_faults.fire(Fault::Lag))
        m_output.append(OutputChunk{m_faults.draw(Fault::Lag), {}});
    ++m_framesAnswered;
    // Stray bytes follow whatever reply was queued, so each path that answers calls this last.
    const auto garbage = [&] {
        if (m_faults.fire(Fault::Garbage))
            emitChunk(0, randomBytes(qMax(1, m_faults.parameter(Fault::Garbage))));
    };
    if (m_faults.fire(Fault::WrongReply)) {
        static const char *const wrong[] = {"R0", "Q", "R", "RA", "r"};
        // With series 3b the five picks give R0b, Q3b, R3, R3A and r3b, each breaking the expected
        // form in a different way.
        const int pick = m_faults.random().below(5);
        QByteArray reply = QByteArray(wrong[pick]);
        if (pick == 0)
            reply = QByteArrayLiteral("R0") + m_series.right(1); // digit out of range
        else if (pick == 1)
            reply += m_series; // not an R
        else if (pick == 2)
            reply += m_series.left(1); // one byte short
        else if (pick == 3)
            reply = QByteArrayLiteral("R") + m_series.left(1) + QByteArrayLiteral("A"); // capital letter
        else
            reply += m_series;
        emitChunk(1, reply);
        garbage();
        return;
    }
    const QByteArray frameReply = QByteArrayLiteral("R") + m_series;
    if (f.code == Ping || f.code == ClearEvents) { // bare frames: the reply is all
        emitChunk(1, frameReply);
        // The clear runs only for an empty payload, though the frame reply goes out either way.
        // The record is logged after the clear, so the emptied buffer starts with it.
        if (f.code == ClearEvents && f.payload.isEmpty()) {
            m_events.clear();
            logEvent(QByteArray("\xF0\xFD\0\0\0\0\0\0\0\0", 10), nowMs);
        }
        garbage();
        return;
    }
    // A refused frame gets the frame reply without the Ack byte or data. The NoAck fault looks the
    // same on the line and also skips the command.
    if (!accepts(f) || m_faults.fire(Fault::NoAck)) {
        emitChunk(1, frameReply);
        garbage();
        return;
    }
    Answer a = execute(f, nowMs);
    if (f.code == EventBlock) {
        ++m_blocksHandedOut;
        // Counts a block request that arrives while a block with a stray byte is still
        // unacknowledged.
        if (m_lateAwaitsAck)
            ++m_blocksAgainAfterLate;
        m_lateAwaitsAck = false;
    } else if (f.code == AckBlock) {
        m_lateAwaitsAck = false;
    }
    // The answer is two length bytes, the records and two check bytes. Requiring room for one
    // record leaves an empty block undamaged.
    if (f.code == EventBlock && a.data.size() >= 2 + EventBuffer::RecordSize + 2) {
        const int length = int(a.data.size()) - 4;
        if (m_faults.fire(Fault::LateByte)) {
            // One stray byte inside the data; the checksum covers it, the
            // length does not.
            QByteArray data = a.data.mid(2, length);
            int at = 0, value = 0;
            // Parameter 1 derives place and value from the block's content, so fetching the same
            // block again meets the same damage. Otherwise each fetch draws anew and a retry can
            // differ.
            if (m_faults.parameter(Fault::LateByte) == 1) {
                // The same byte at the same place in every copy of this block.
                quint32 h = 2166136261u; // FNV-1a over the block
                for (char c : std::as_const(data))
                    h = (h ^ quint8(c)) * 16777619u;
                // The remainder is at most length - 1, so the stray byte lands before the last
                // data byte and never after it.
                at = int(h % quint32(length));
                value = int(h >> 24);
            } else {
                at = m_faults.random().below(length);
                value = m_faults.random().below(256);
            }
            data.insert(at, char(value));
            ++m_lateBlocks;
            m_lateAwaitsAck = true;
            // The old length bytes are reused on purpose: for 20 data bytes they still say 00 14
            // while 21 bytes and a matching check follow.
            QByteArray block = a.data.left(2) + data;
            quint16 sum = 0;
            for (char c : std::as_const(data))
                sum = quint16(sum + quint8(c));
            const quint16 check = quint16(-sum);
            block.append(char(check >> 8));
            block.append(char(check & 0xFF));
            a.data = block;
        } else if (m_faults.fire(Fault::BadChecksum)) {
            const qsizetype last = a.data.size() - 1;
            // Adding 1 keeps the XOR value from being 0, which would leave the check byte correct.
            a.data[last] = char(quint8(a.data[last]) ^ quint8(1 + m_faults.random().below(255)));
        }
    }
    // Cuts at least one byte and leaves at least one.
    if (a.data.size() > 1 && m_faults.fire(Fault::ShortReply))
        a.data.truncate(1 + m_faults.random().below(int(a.data.size()) - 1));
    if (!a.data.isEmpty() && m_faults.fire(Fault::SlowFirst))
        a.gapMs += m_faults.parameter(Fault::SlowFirst);
    // Frame reply and Ack are chunks of their own, so only the data carries the operation's gap.
    emitChunk(1, frameReply);
    emitChunk(0, QByteArray(1, Ack));
    emitChunk(a.gapMs, a.data);
    garbage();
}

// Works out the status byte for controller c, with 0 for success; the first matching rule wins. A
// user of -1 means the job concerns the controller itself and skips the serving test. For a real
// user that test comes before the offline one, so an offline controller that does not serve the
// user still reports 0. A newRecord stands in for the stored type and code, as it is not in the
// table yet.
int Kvr1Device::statusFor(int c, int user, bool settingsJob, QByteArrayView newRecord) const
{
    if (m_forcedStatus[c] >= 0)
        return m_forcedStatus[c];
    const int type =
        newRecord.isEmpty() ? m_site.controllerType(c) : SimSite::typeFromByte(quint8(newRecord[0]));
    if (type == 0)
        return settingsJob ? NotSetUp : 0; // nothing to pass a user on to
    if (user >= 0 && !m_site.serves(c, user))
        return 0;
    if (m_traffic.isOffline(c))
        return Disconnected;
    const QByteArray code =
        newRecord.isEmpty() ? m_site.managementCode(c) : newRecord.sliced(2, 5).toByteArray();
    if (KeypadCode::isNone(code))
        return ManagementCodeError; // the controller will not take changes without one
    return 0;
}

QByteArray Kvr1Device::controllerStatusReply(int c, int status) const
{
    QByteArray r(3, '\0');
    r[0] = char(status);
    r[1] = char(c);
    // The type is read from the site table, so a caller storing a new record must do that before
    // building the reply.
    r[2] = char(SimSite::typeByte(m_site.controllerType(c)));
    return r;
}

// Carries out a frame that accepts() has passed and returns the data and its gap. State changes
// happen at once, even when the gap makes the answer arrive much later.
Kvr1Device::Answer Kvr1Device::execute(const Frame &f, qint64 nowMs)
{
    const QByteArray &p = f.payload;
    const auto byte = [&](int i) { return int(quint8(p[i])); };
    Answer a;
    switch (f.code) {
    case SetClock:
        m_clock.set(p, nowMs);
        // Logged after the change, so the record carries the new time.
        logEvent(QByteArray("\xF0\xFE\0\0\0\0\0\0\0\0", 10), nowMs);
        break;
    case StoreUserAndSend:
    case StoreUser: {
        const int u = byte(0) << 8 | byte(1);
        m_site.setUserRecord(u, QByteArrayView(p).sliced(2));
        if (f.code == StoreUser)
            break;
        // A dead controller costs the logger its short bus time-out; eight of
        // them (300 + 8 x 400 ms) still answer inside the program's 4 s wait.
        int busy = 300;
        // Every slot contributes three bytes, served or not. With three serving controllers, one
        // of them disconnected, the time is 300 + 400 + 2 * 150 = 1000 ms before scaling.
        for (int c = 0; c < SimSite::ControllerSlots; ++c) {
            const int s = statusFor(c, u, false);
            a.data += controllerStatusReply(c, s);
            if (m_site.serves(c, u))
                busy += s == Disconnected ? 400 : 150;
        }
        a.gapMs = scaled(busy);
        break;
    }
    case SetEventMask:
        m_mask = quint8(p[0]);
        break;
    case StoreController:
    case StoreControllerAndSend: {
        const int c = byte(0);
        const QByteArrayView record = QByteArrayView(p).sliced(1);
        const int s = f.code == StoreControllerAndSend ? statusFor(c, -1, true, record) : 0;
        m_site.setControllerRecord(c, record);
        if (f.code == StoreControllerAndSend) {
            a.data = controllerStatusReply(c, s);
            a.gapMs = scaled(s == Disconnected ? 5000 : 1500);
        }
        break;
    }
    case RewindEvents:
        // Example: 00 1E 0E 05 03 18 asks for 5 March 2024, 14:30:00.
        m_events.rewindTo(LoggerClock::secondsOf(2000 + byte(5), byte(4), byte(3), byte(2), byte(1), 0));
        break;
    case Status: {
        const QByteArray rules = m_clock.ruleBytes();
        // The reply is 15 bytes: seven of clock, five of rules, the offset, the sixth rule byte
        // and the firmware version.
        a.data = m_clock.clockBytes(nowMs) + rules.left(5);
        a.data += char(m_clock.dstOffsetMinutes());
        a.data += rules.at(5);
        a.data += char(FirmwareVersion);
        break;
    }
    case ReadUser:
        a.data = withTrailer(m_site.userRecord(byte(0) << 8 | byte(1)));
        a.gapMs = 2;
        break;
    case ReadAllUsers:
        a.data = withTrailer(m_site.allUsers());
        a.gapMs = 20;
        break;
    case EventCount: {
        // The count travels in two bytes, so it is capped at 65535 rather than wrapping; 300
        // waiting events are sent as 01 2C.
        const int n = qMin(m_events.waiting(), 0xFFFF);
        a.data = QByteArray(1, char(n >> 8)) + QByteArray(1, char(n & 0xFF));
        break;
    }
    case EventBlock: {
        const QByteArray data = m_events.nextBlock();
        // The ledger sees the records as they left the buffer, before handle() may damage the
        // reply.
        if (m_ledger)
            m_ledger('F', data);
        a.data = QByteArray(1, char(data.size() >> 8)) + QByteArray(1, char(data.size() & 0xFF));
        a.data += withTrailer(data);
        a.gapMs = 2;
        break;
    }
    case AckBlock: {
        const QByteArray removed = m_events.acknowledge();
        if (m_ledger)
            m_ledger('G', removed);
        break;
    }
    case ReadSettings: {
        const int stored = qMin(m_events.size(), 0xFFFF), capacity = qMin(m_events.capacity(), 0xFFFF);
        // Bytes 6 to 11 keep the FF fill.
        a.data = QByteArray(12, char(0xFF));
        a.data[0] = char(m_mask);
        a.data[1] = char(stored >> 8);
        a.data[2] = char(stored & 0xFF);
        a.data[3] = char(capacity >> 8);
        a.data[4] = char(capacity & 0xFF);
        a.data[5] = char(FirmwareVersion);
        break;
    }
    case ReadController:
        a.data = withTrailer(m_site.controllerRecord(byte(0)));
        break;
    case ReadAllControllers:
        a.data = withTrailer(m_site.allControllers());
        a.gapMs = 5;
        break;
    case Upload:
    case Reprogram: {
        // The logger talks to the controller over its own bus; the time
        // grows with the user slots the controller holds.
        const int c = byte(0);
        const int s = statusFor(c, -1, true);
        qint64 busy = 0;
        // A forced status takes a flat 2 s, and one forced to 0 also counts as success below.
        // Otherwise a controller with 500 user slots needs 75 s for an upload and 170 s for a
        // reprogram, before scaling.
        if (m_forcedStatus[c] >= 0)
            busy = 2000;
        else if (s == NotSetUp)
            busy = 500;
        else if (s == Disconnected)
            busy = 8000;
        else if (s == ManagementCodeError)
            busy = 3000;
        else if (f.code == Upload)
            busy = 15000 + 120 * qint64(m_site.userLimit(c));
        else
            busy = 20000 + 300 * qint64(m_site.userLimit(c));
        if (s == 0) {
            // Upload: the codes only the controller held reach the table.
            // Reprogram: the controller now holds exactly the table.
            if (f.code == Upload)
                m_site.uploadHeldCodes(c);
            else
                m_site.clearHeldCodes(c);
        }
        a.data = controllerStatusReply(c, s);
        a.gapMs = scaled(busy);
        break;
    }
    default:
        break;
    }
    return a;
}

QStringList Kvr1Device::statusLines(qint64 nowMs) const
{
    QStringList lines;
    lines << u"series %1"_s.arg(QString::fromLatin1(m_series));
    lines << u"clock %1%2"_s.arg(
        LoggerClock::stampText(m_clock.stampAt(nowMs)),
        m_clock.rulesEnabled()
            ? u" (daylight-saving rules set, offset %1 min)"_s.arg(m_clock.dstOffsetMinutes())
            : QString());
    lines << u"events stored %1 of %2, waiting %3"_s.arg(m_events.size())
                 .arg(m_events.capacity())
                 .arg(m_events.waiting());
    lines << u"event mask %1"_s.arg(int(m_mask), 2, 16, QChar(u'0'));
    lines << u"traffic %1 events/min"_s.arg(m_rate);
    lines << u"operation scale %1"_s.arg(m_opScale);
    lines << u"frames answered %1"_s.arg(m_framesAnswered);
    lines
        << u"event blocks handed out %1, with a stray byte %2, again before the 'G' of one with a stray byte %3"_s
               .arg(m_blocksHandedOut)
               .arg(m_lateBlocks)
               .arg(m_blocksAgainAfterLate);
    // Controllers are numbered from 0 in the code and on the line, but from 1 in this text.
    for (int c = 0; c < SimSite::ControllerSlots; ++c) {
        if (m_forcedStatus[c] >= 0)
            lines << u"controller %1 answers status %2"_s.arg(c + 1).arg(m_forcedStatus[c]);
        if (m_traffic.isOffline(c))
            lines << u"controller %1 offline"_s.arg(c + 1);
    }
    lines << m_faults.describe();
    return lines;
}

} // namespace kvr::sim
