/*
 * Turns one line of text into an action on the simulated device and answers with lines of text.
 * execute picks the command by its first word, checks the arguments before it touches the device
 * or the host, and leaves the longer work to inject, users, controllers and events. A success ends
 * with the line "ok"; a refusal is a single line that starts with "error: ". Time comes in as
 * nowMs and is handed on to the device. The host may be null: device commands still work then,
 * while unplug, replug and quit are refused.
 */
#include "ControlInterpreter.h"

#include "ControlHost.h"
#include "KeypadCode.h"
#include "Kvr1Device.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kvr::sim {

namespace {

const QString Ok = u"ok"_s;

// The refusal stands alone, without an "ok" line, so the last line of an answer tells success from
// failure.
QStringList failed(const QString &why)
{
    return {u"error: "_s + why};
}

// Both limits are allowed values. On failure *value stays untouched, which callers rely on: a
// default set beforehand survives, and an out-of-range number never reaches them.
bool number(const QString &text, int *value, int lo, int hi)
{
    bool ok = false;
    const int v = text.toInt(&ok, 0); // decimal, or 0x... hexadecimal
    if (!ok || v < lo || v > hi)
        return false;
    *value = v;
    return true;
}

QString typeName(int type)
{
    static const char16_t *const names[] = {u"none",          u"QDC1 series 1", u"QDC2 series 1",
                                            u"QDC1 series 2", u"QDC2 series 2", u"QDC1 series 3",
                                            u"QDC2 series 3"};
    // The clamp keeps the index inside the seven names: -1 reads as "none", and 7 or more as the
    // last name.
    return QString::fromUtf16(names[qBound(0, type, 6)]);
}

} // namespace

QStringList ControlInterpreter::helpText()
{
    // Event and fault names come from their own classes, so new ones show up here by themselves.
    // The ranges in the text are written by hand and must follow the checks in execute and inject.
    return {
        u"help                       this list"_s,
        u"status                     clock, series, buffer, mask, traffic, faults"_s,
        u"users [all]                user slots in use (all: every slot)"_s,
        u"controllers                the 8 controller slots"_s,
        u"events [N]                 the last N stored events (default 20); > marks the next to deliver"_s,
        u"inject HEX                 store a raw 10-byte record (20 hex digits, blanks allowed)"_s,
        u"inject NAME [ctrl=1..8] [door=1|2] [user=0..799] [sub=0x80..0x99] [value=N]"_s,
        u"                           store a made-up event; NAME is one of:"_s,
        u"                           "_s + TrafficGenerator::names().join(u' '),
        u"preload N                  add N everyday events stamped over the recent past"_s,
        u"rate N                     everyday traffic in events per minute (0: none)"_s,
        u"series DL                  digit and letter of the frame reply, e.g. 3b"_s,
        u"mask HEX                   logged-event mask, as command 20 sets it"_s,
        u"clear                      empty the event buffer, as command 146 does"_s,
        u"ctrlstatus CTRL STATUS     controller CTRL (1..8) answers STATUS (0..255) to 17, 22, q, r;"_s,
        u"                           STATUS auto: it answers by itself again"_s,
        u"opscale F                  scale of the controller operation times (1 = real)"_s,
        u"heldcode CTRL USER CODE [MODES]  controller CTRL (1..8) holds CODE for user slot USER (0..799)"_s,
        u"                           that the logger has not got, until an upload (q); MODES hex, default 1"_s,
        u"fault KIND[=P][@C][:HOW]   HOW: once (default), always, off, a probability or a percentage;"_s,
        u"                           @C: only frames of command code C (a letter or a number)"_s,
        u"                           KIND: "_s + FaultPlan::names().join(u' ') + u"; fault off clears all"_s,
        u"unplug [MS]                pull the adapter out (back in after MS milliseconds if given)"_s,
        u"replug                     plug it back in"_s,
        u"quit                       stop the simulator"_s,
    };
}

QStringList ControlInterpreter::execute(const QString &line, qint64 nowMs)
{
    const QStringList args = line.simplified().split(u' ', Qt::SkipEmptyParts);
    // A blank line gets an empty answer, without even "ok".
    if (args.isEmpty())
        return {};
    // Only the command word ignores case. Arguments keep theirs, so "USERS all" lists every slot
    // but "users ALL" does not.
    const QString cmd = args.first().toLower();
    int n = 0;

    if (cmd == u"help" || cmd == u"?")
        return helpText() << Ok;
    if (cmd == u"status") {
        QStringList out = m_device.statusLines(nowMs);
        if (m_host) {
            // The plug state goes in at the front first, so that index 1 below is the place right
            // after it for the link.
            out.prepend(m_host->isPlugged() ? u"plugged in at %1"_s.arg(m_host->devicePath())
                                            : u"unplugged"_s);
            if (!m_host->linkPath().isEmpty())
                out.insert(1, u"link %1"_s.arg(m_host->linkPath()));
            out << u"output queued %1 bytes"_s.arg(m_host->queuedOutput());
        }
        return out << Ok;
    }
    if (cmd == u"users")
        return users(args.size() > 1 && args[1] == u"all") << Ok;
    if (cmd == u"controllers")
        return controllers() << Ok;
    if (cmd == u"events") {
        n = 20;
        if (args.size() > 1 && !number(args[1], &n, 1, 1000000))
            return failed(u"events takes a count"_s);
        return events(n) << Ok;
    }
    if (cmd == u"inject")
        return inject(args.mid(1), nowMs);
    if (cmd == u"preload") {
        if (args.size() != 2 || !number(args[1], &n, 0, 1000000))
            return failed(u"preload takes a count"_s);
        const int kept = m_device.preload(n, nowMs);
        return {u"%1 events stored"_s.arg(kept), Ok};
    }
    if (cmd == u"rate") {
        bool ok = false;
        // With a missing or extra argument ok stays false, so the 0 here is refused and does not
        // stop the traffic.
        const double rate = args.size() == 2 ? args[1].toDouble(&ok) : 0;
        if (!ok || rate < 0 || rate > 60000)
            return failed(u"rate takes events per minute"_s);
        m_device.setEventRate(rate, nowMs);
        return {Ok};
    }
    if (cmd == u"series") {
        if (args.size() != 2 || !m_device.setSeries(args[1].toLatin1()))
            return failed(u"series takes a digit 1-9 and a letter a-z, e.g. 3b"_s);
        return {Ok};
    }
    if (cmd == u"mask") {
        bool ok = false;
        const uint mask = args.size() == 2 ? args[1].toUInt(&ok, 16) : 0;
        if (!ok || mask > 0xFF)
            return failed(u"mask takes a hexadecimal byte"_s);
        m_device.setEventMask(quint8(mask));
        return {Ok};
    }
    if (cmd == u"clear") {
        m_device.events().clear();
        // Logged after the clearing, or it would be wiped with the rest. The length 10 is given
        // because the zero bytes would otherwise end the text after two bytes.
        m_device.logEvent(QByteArray("\xF0\xFD\0\0\0\0\0\0\0\0", 10), nowMs);
        return {Ok};
    }
    if (cmd == u"ctrlstatus") {
        // status keeps -1 for "auto". A typed number must lie in 0..255, so it can't be mistaken
        // for it.
        int c = 0, status = -1;
        if (args.size() != 3 || !number(args[1], &c, 1, 8) ||
            (args[2] != u"auto" && !number(args[2], &status, 0, 255)))
            return failed(u"ctrlstatus takes a controller 1..8 and a status 0..255 or auto"_s);
        m_device.setControllerStatus(c - 1, status);
        return {Ok};
    }
    if (cmd == u"heldcode") {
        int c = 0, u = 0;
        // The argument count is checked first, because args[3] is read before the main test. When
        // MODES is given, ok is overwritten with the result of its conversion; the count is
        // already known to be right by then.
        bool ok = args.size() == 4 || args.size() == 5;
        const QByteArray code = ok ? KeypadCode::fromText(args[3]) : QByteArray();
        const uint modes = args.size() == 5 ? args[4].toUInt(&ok, 16) : 1;
        // Turning the code back into text must give exactly what was typed, so input that the
        // conversion would drop or change is refused. The !ok test has to come first: it keeps
        // args[1] from being read on a short line.
        if (!ok || !number(args[1], &c, 1, 8) || !number(args[2], &u, 0, SimSite::UserSlots - 1) ||
            KeypadCode::isNone(code) || KeypadCode::toText(code) != args[3] || modes > 0xFF)
            return failed(u"heldcode takes a controller 1..8, a user slot 0..799, a code and hex modes"_s);
        m_device.site().addHeldCode(c - 1, u, code, quint8(modes));
        return {Ok};
    }
    if (cmd == u"opscale") {
        bool ok = false;
        const double scale = args.size() == 2 ? args[1].toDouble(&ok) : 0;
        if (!ok || scale < 0)
            return failed(u"opscale takes a factor"_s);
        m_device.setOperationScale(scale);
        return {Ok};
    }
    if (cmd == u"fault" || cmd == u"faults") {
        QString error;
        // error is still empty when the argument count is wrong, and the usage text is shown
        // instead.
        if (args.size() != 2 || !m_device.faults().apply(args[1], &error))
            return failed(error.isEmpty() ? u"fault takes KIND[=PARAM][@CODE][:HOW] or off"_s : error);
        return {Ok};
    }
    if (cmd == u"unplug" || cmd == u"replug" || cmd == u"quit") {
        if (!m_host)
            return failed(u"no line to act on"_s);
        if (cmd == u"quit") {
            m_host->quit();
            return {Ok};
        }
        if (cmd == u"unplug") {
            // -1 tells the host to stay unplugged. It can't be typed, since the range starts at 0;
            // the upper limit is one day.
            n = -1;
            if (args.size() > 1 && !number(args[1], &n, 0, 86400000))
                return failed(u"unplug takes milliseconds"_s);
            m_host->unplug(n);
            return {Ok};
        }
        QString error;
        if (!m_host->replug(&error))
            return failed(error);
        return {u"plugged in at %1"_s.arg(m_host->devicePath()), Ok};
    }
    return failed(u"unknown command \"%1\" (try help)"_s.arg(args.first()));
}

// Takes either raw hex digits or an event name with key=value options. Both ways can be refused by
// the logged-event mask, which is answered as an error.
QStringList ControlInterpreter::inject(const QStringList &args, qint64 nowMs)
{
    if (args.isEmpty())
        return failed(u"inject takes 20 hex digits or an event name"_s);
    static const QRegularExpression hexOnly(u"^[0-9A-Fa-f]+$"_s);
    // The line was split at blanks, so "F0 FD 00 ..." arrives as separate arguments and is put
    // together again here.
    const QString joined = args.join(QString());
    // A known event name wins over hex, in case a name is made of the letters a to f alone.
    if (hexOnly.match(joined).hasMatch() && !TrafficGenerator::kindFromName(args.first())) {
        if (joined.size() != 20)
            return failed(u"a raw event is 10 bytes: 20 hex digits"_s);
        const QByteArray record = QByteArray::fromHex(joined.toLatin1());
        const bool stored = m_device.logEvent(record, nowMs);
        return {stored ? Ok : u"error: the logged-event mask leaves this kind out"_s};
    }
    const auto kind = TrafficGenerator::kindFromName(args.first());
    if (!kind)
        return failed(
            u"unknown event \"%1\"; one of: %2"_s.arg(args.first(), TrafficGenerator::names().join(u' ')));
    EventRequest request;
    request.kind = *kind;
    for (const QString &opt : args.mid(1)) {
        // Without "=" eq is -1: left(-1) gives the whole option as the key, and the empty value
        // then fails in number.
        const qsizetype eq = opt.indexOf(u'=');
        const QString key = opt.left(eq).toLower(), value = eq < 0 ? QString() : opt.mid(eq + 1);
        int v = 0;
        bool ok = false;
        // ok becomes true only when the key matches and its value is in range, so an unknown key
        // and a bad value both end at the check below. Controllers and doors count from 1 here but
        // from 0 in the request: ctrl=3 stores 2.
        if (key == u"ctrl" && (ok = number(value, &v, 1, 8)))
            request.controller = v - 1;
        else if (key == u"door" && (ok = number(value, &v, 1, 2)))
            request.door = v - 1;
        else if (key == u"user" && (ok = number(value, &v, 0, 799)))
            request.user = v;
        else if (key == u"sub" && (ok = number(value, &v, 0x80, 0x99)))
            request.sub = v;
        else if (key == u"value" && (ok = number(value, &v, 0, 0xFFFF)))
            request.value = v;
        if (!ok)
            return failed(u"bad option \"%1\""_s.arg(opt));
    }
    QString error;
    bool stored = false;
    // A false return means the request itself was refused. An event held back by the mask returns
    // true with stored false, so it needs its own answer below.
    if (!m_device.inject(request, nowMs, &error, &stored))
        return failed(error);
    const QByteArray last =
        m_device.events().size() ? m_device.events().record(m_device.events().size() - 1) : QByteArray();
    if (!stored)
        return failed(u"the logged-event mask leaves this kind out"_s);
    return {QString::fromLatin1(last.toHex(' ')), Ok};
}

QStringList ControlInterpreter::users(bool all) const
{
    const SimSite &site = m_device.site();
    QStringList out;
    for (int u = 0; u < SimSite::UserSlots; ++u) {
        const QByteArray name = site.userName(u);
        // A slot with only a name or only a code still counts as in use.
        if (!all && name.isEmpty() && !site.userHasCode(u))
            continue;
        QString modes;
        for (int c = 0; c < SimSite::ControllerSlots; ++c)
            modes += u"%1 "_s.arg(int(site.outputModes(u, c)), 2, 16, QChar(u'0'));
        // The name is filled in last: each arg call searches the text built so far, so a "%1"
        // inside a name would otherwise be replaced by a later value. A negative width pads on the
        // right.
        out << u"%1  %2  %3 %4  %5"_s.arg(u, 3, 10, QChar(u'0'))
                   .arg(KeypadCode::toText(site.userCode(u)), -9)
                   .arg(modes)
                   .arg(site.nameValidFrom(u) ? LoggerClock::stampText(site.nameValidFrom(u)) : u"-"_s, -19)
                   .arg(QString::fromLatin1(name));
    }
    return out;
}

QStringList ControlInterpreter::controllers() const
{
    const SimSite &site = m_device.site();
    QStringList out;
    for (int c = 0; c < SimSite::ControllerSlots; ++c) {
        const QByteArray record = site.controllerRecord(c);
        // The cast to quint8 prevents sign extension: a byte 0x83 held in a signed char would
        // print as a long row of f digits. The door name goes in last for the same reason as in
        // users.
        QString line = u"%1  %2  type byte %3  mgmt %4  \"%5\""_s.arg(c + 1)
                           .arg(typeName(site.controllerType(c)), -13)
                           .arg(int(quint8(record[0])), 2, 16, QChar(u'0'))
                           .arg(KeypadCode::toText(site.managementCode(c)), -9)
                           .arg(QString::fromLatin1(site.doorName(c, 0)));
        // Built as a separate string, so a "%1" in the first door's name is left alone.
        if (site.doorCount(c) == 2)
            line += u" / \"%1\""_s.arg(QString::fromLatin1(site.doorName(c, 1)));
        if (m_device.traffic().isOffline(c))
            line += u"  OFFLINE"_s;
        if (const int held = int(site.heldCodes(c).size()))
            line += u"  holds %1 code(s) the logger has not"_s.arg(held);
        out << line;
        out << u"   settings "_s + QString::fromLatin1(record.mid(SimSite::SettingsOffset).toHex(' '));
    }
    return out;
}

QStringList ControlInterpreter::events(int count) const
{
    const EventBuffer &ev = m_device.events();
    QStringList out;
    // With 30 events and a count of 20 this starts at 10; with only 5 it starts at 0.
    for (int i = qMax(0, ev.size() - count); i < ev.size(); ++i) {
        const QByteArray r = ev.record(i);
        // The number shown is the position in the buffer, which is also what the read position is
        // compared with.
        out << u"%1%2  %3  %4"_s.arg(QChar(i == ev.readPosition() ? u'>' : u' '))
                   .arg(i, 5)
                   .arg(QString::fromLatin1(r.toHex(' ')), TrafficGenerator::describe(r));
    }
    // Once everything is delivered no record can carry the mark, so it gets a line of its own. If
    // the next record to deliver is older than the ones listed, no mark appears at all.
    if (ev.readPosition() >= ev.size())
        out << u">(nothing waiting)"_s;
    return out;
}

} // namespace kvr::sim
