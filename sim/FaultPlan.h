#pragma once
#include "SimRandom.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kvr::sim {

// Line faults the logger can be told to make, once (a number of shots) or at
// a rate (a probability per frame the fault applies to).
enum class Fault {
    NoReply,     // a valid frame goes unanswered (and is not carried out)
    WrongReply,  // the frame reply is not R, digit, letter (command not carried out)
    NoAck,       // frame reply, then no acknowledgement (command not carried out)
    ShortReply,  // the data reply stops early
    BadChecksum, // an event block with a wrong checksum
    LateByte,    // an event block with one stray data byte, its checksum over L+1 bytes
    SlowFirst,   // the first data byte comes late (parameter: milliseconds)
    Garbage,     // stray bytes after the answer (parameter: how many)
    Unplug,      // the adapter is pulled out instead of answering
    Reboot,      // the logger restarts on a 'G' instead of answering (parameter: ms it stays deaf)
    Lag,         // the whole answer comes late, frame reply included (parameter: milliseconds, or a range)
};

class FaultPlan {
public:
    static constexpr int FaultCount = int(Fault::Lag) + 1;

    explicit FaultPlan(quint64 seed = 1) : m_rng(seed) {}

    void addShots(Fault f, int shots = 1) { m_state[int(f)].shots += shots; }
    void setRate(Fault f, double probability) { m_state[int(f)].rate = qBound(0.0, probability, 1.0); }
    // A single value, or the range value..upTo that draw() spreads evenly.
    void setParameter(Fault f, int value, int upTo = -1)
    {
        m_state[int(f)].parameter = value;
        m_state[int(f)].upTo = upTo > value ? upTo : -1;
    }
    int parameter(Fault f) const { return m_state[int(f)].parameter; }
    // The parameter for one strike: the value, or a draw from its range.
    int draw(Fault f)
    {
        const State &s = m_state[int(f)];
        return s.upTo > s.parameter ? m_rng.between(s.parameter, s.upTo) : s.parameter;
    }
    // Aims a fault at frames with one command code only (-1: at every frame).
    void setAim(Fault f, int code) { m_state[int(f)].aim = code; }
    int aim(Fault f) const { return m_state[int(f)].aim; }
    // The command code of the frame being answered, for aimed faults.
    void setFrameCode(int code) { m_frameCode = code; }
    void clear(Fault f);
    void clearAll();
    int shots(Fault f) const { return m_state[int(f)].shots; }
    double rate(Fault f) const { return m_state[int(f)].rate; }

    // Whether the fault strikes now; uses up a shot first, else throws the
    // dice. A fault aimed at another code than the frame's does not strike
    // and keeps its shots.
    bool fire(Fault f);
    SimRandom &random() { return m_rng; }
    // Told of every fault that strikes, with the code of the frame it hit, so
    // a soak can set the pauses of collection against the faults that caused
    // them.
    using Observer = std::function<void(Fault f, int frameCode)>;
    void setObserver(Observer observer) { m_observer = std::move(observer); }

    // "KIND[=PARAM[-MAX]][@CODE][:once|:off|:always|:P|:P%]" as on the command line
    // and the control channel; "off" alone clears every fault. CODE is a
    // letter ("A") or a number (20, 0x14).
    bool apply(QStringView text, QString *error);
    QStringList describe() const;
    static QString nameOf(Fault f);
    static QStringList names();

private:
    struct State {
        int shots = 0;
        double rate = 0;
        int parameter = 0;
        int aim = -1;
        int upTo = -1; // the range's top, -1 for a single value
    };
    State m_state[FaultCount] = {{},          {},        {},           {},           {},         {},
                                 {0, 0, 250}, {0, 0, 4}, {0, 0, 3000}, {0, 0, 2000}, {0, 0, 600}};
    int m_frameCode = -1;
    SimRandom m_rng;
    Observer m_observer;
};

} // namespace kvr::sim
