/*
 * Parses fault descriptions into per-fault state and decides, frame by frame, whether a fault
 * strikes. apply() fills in shots, rate, parameter and aim; fire() checks them against the frame
 * code, which has to be set beforehand for aimed faults, and reports strikes to the observer.
 * describe() lists the faults that still have shots or a rate.
 */
#include "FaultPlan.h"

using namespace Qt::StringLiterals;

namespace kvr::sim {

namespace {

// Indexed by the value of Fault, so the order must match the enum; apply() casts the index of a
// matching name straight back to a Fault.
const char16_t *const faultNames[FaultPlan::FaultCount] = {
    u"noreply", u"wrongreply", u"noack",  u"short",  u"badsum", u"late",
    u"slow",    u"garbage",    u"unplug", u"reboot", u"lag",
};
// The header's initial m_state holds the same numbers for a new plan; change both together, or
// clear() will restore something else.
const int defaultParameters[FaultPlan::FaultCount] = {0, 0, 0, 0, 0, 0, 250, 4, 3000, 2000, 600};

// "A" (a letter stands for its own code), "20" or "0x14"; -1 when it is none.
int commandCode(QStringView text)
{
    // "A" gives 65. A single digit is not a letter, so "5" goes on to the number parsing and gives
    // 5.
    if (text.size() == 1 && text.at(0).isLetter())
        return text.at(0).unicode() < 128 ? int(text.at(0).unicode()) : -1;
    bool ok = false;
    const int code =
        text.startsWith(u"0x", Qt::CaseInsensitive) ? text.sliced(2).toInt(&ok, 16) : text.toInt(&ok);
    return ok && code >= 0 && code <= 255 ? code : -1;
}

} // namespace

QString FaultPlan::nameOf(Fault f)
{
    return QString::fromUtf16(faultNames[int(f)]);
}

QStringList FaultPlan::names()
{
    QStringList list;
    for (const char16_t *n : faultNames)
        list << QString::fromUtf16(n);
    return list;
}

void FaultPlan::clear(Fault f)
{
    // Filled by position: shots, rate, parameter, aim, upTo. Clearing therefore also drops the aim
    // and any range.
    m_state[int(f)] = State{0, 0, defaultParameters[int(f)], -1, -1};
}

void FaultPlan::clearAll()
{
    for (int i = 0; i < FaultCount; ++i)
        clear(Fault(i));
}

bool FaultPlan::fire(Fault f)
{
    State &s = m_state[int(f)];
    // This comes before the shot is counted down, so a shot aimed at code 65 waits through other
    // frames until a 65 arrives.
    if (s.aim >= 0 && s.aim != m_frameCode)
        return false;
    bool strikes = false;
    if (s.shots > 0) {
        --s.shots;
        strikes = true;
    } else {
        strikes = s.rate > 0 && m_rng.chance(s.rate);
    }
    if (strikes && m_observer)
        m_observer(f, m_frameCode);
    return strikes;
}

bool FaultPlan::apply(QStringView text, QString *errorOut)
{
    QString ignored;
    QString *error = errorOut ? errorOut : &ignored;
    const QStringView trimmed = text.trimmed();
    if (trimmed.compare(u"off", Qt::CaseInsensitive) == 0) {
        clearAll();
        return true;
    }
    // "lag=100-600@A:5%" splits into head "lag=100-600@A" and how "5%"; the head then gives the
    // aim "A", the name "lag" and the value "100-600". Without a colon, one shot is meant.
    const qsizetype colon = trimmed.indexOf(u':');
    const QStringView head = colon < 0 ? trimmed : trimmed.left(colon);
    const QStringView how = colon < 0 ? QStringView(u"once") : trimmed.sliced(colon + 1);
    const qsizetype at = head.indexOf(u'@');
    const QStringView aimed = at < 0 ? QStringView() : head.sliced(at + 1);
    const QStringView faultText = at < 0 ? head : head.left(at);
    const qsizetype eq = faultText.indexOf(u'=');
    const QStringView name = eq < 0 ? faultText : faultText.left(eq);
    int index = -1;
    for (int i = 0; i < FaultCount; ++i)
        if (name.compare(QStringView(faultNames[i]), Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0) {
        *error = u"unknown fault \"%1\" (one of %2)"_s.arg(name.toString(), names().join(u", "_s));
        return false;
    }
    const Fault f = Fault(index);
    int code = -1;
    if (at >= 0 && (code = commandCode(aimed)) < 0) {
        *error = u"bad command code in \"%1\": a letter or a number 0..255"_s.arg(head.toString());
        return false;
    }
    if (eq >= 0) {
        // A value, or a range "MIN-MAX" whose strikes are spread over it.
        const QStringView value = faultText.sliced(eq + 1);
        // A leading minus leaves nothing before the dash, so "-5" fails as a number. Equal ends
        // such as "7-7" pass, and setParameter() stores them as a single value.
        const qsizetype dash = value.indexOf(u'-');
        bool ok = false;
        bool okTop = true;
        const int p = (dash < 0 ? value : value.left(dash)).toInt(&ok);
        const int top = dash < 0 ? -1 : value.sliced(dash + 1).toInt(&okTop);
        if (!ok || !okTop || p < 0 || (dash >= 0 && top < p)) {
            *error = u"bad parameter in \"%1\""_s.arg(head.toString());
            return false;
        }
        setParameter(f, p, top);
    }
    // Without "@CODE" the code is still -1, so an earlier aim is lifted and the fault applies to
    // every frame again.
    setAim(f, code);
    // Shots add up and leave the rate alone: "once" given twice makes two strikes, after which a
    // rate set earlier takes over.
    if (how.compare(u"once", Qt::CaseInsensitive) == 0) {
        addShots(f);
    } else if (how.compare(u"off", Qt::CaseInsensitive) == 0) {
        clear(f);
    } else if (how.compare(u"always", Qt::CaseInsensitive) == 0) {
        setRate(f, 1.0);
    } else {
        const bool percent = how.endsWith(u'%');
        bool ok = false;
        double p = (percent ? how.chopped(1) : how).toDouble(&ok);
        if (percent)
            p /= 100.0;
        // The range is checked after the division, so "50%" becomes 0.5 and passes while a bare
        // "50" is refused.
        if (!ok || p < 0 || p > 1) {
            *error = u"bad rate \"%1\": once, always, off, a probability 0..1 or a percentage"_s.arg(
                how.toString());
            return false;
        }
        setRate(f, p);
    }
    return true;
}

QStringList FaultPlan::describe() const
{
    QStringList lines;
    for (int i = 0; i < FaultCount; ++i) {
        const State &s = m_state[i];
        if (s.shots == 0 && s.rate == 0)
            continue;
        QString line = u"fault %1"_s.arg(QString::fromUtf16(faultNames[i]));
        // Defaults are left out except for these two faults, whose parameter is printed each time.
        if (s.parameter != defaultParameters[i] || s.upTo >= 0 || i == int(Fault::SlowFirst) ||
            i == int(Fault::Garbage))
            line += u"=%1"_s.arg(s.parameter);
        if (s.upTo >= 0)
            line += u"-%1"_s.arg(s.upTo);
        // Letters print as themselves and other codes as numbers: 65 gives "@A", 20 gives "@20".
        if (s.aim >= 0)
            line += (s.aim >= 'A' && s.aim <= 'z' && QChar(s.aim).isLetter()) ? u"@%1"_s.arg(QChar(s.aim))
                                                                              : u"@%1"_s.arg(s.aim);
        if (s.shots > 0)
            line += u" once x%1"_s.arg(s.shots);
        if (s.rate > 0)
            line += u" rate %1"_s.arg(s.rate);
        lines << line;
    }
    return lines;
}

} // namespace kvr::sim
