/*
 * Turns the argument list into a filled SimOptions and tells the caller whether to run, show the
 * help or report an error. The checks go in a fixed order, first syntax, then help, stray
 * arguments and the values one by one, and stop at the first bad one. Numeric options that are not
 * given keep the defaults of the struct. An error can leave the target partly changed, so its
 * contents count only with Outcome::Run.
 */
#include "SimOptions.h"

#include "ControlInterpreter.h"
#include "FaultPlan.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace kvr::sim {

SimOptions::Outcome SimOptions::parse(const QStringList &arguments, SimOptions *o, QString *message)
{
    QCommandLineParser p;
    // The command list comes from ControlInterpreter and the fault kinds further down from
    // FaultPlan, so the help follows them without a second list here.
    p.setApplicationDescription(
        u"Simulated KVR1 event logger on a pseudo-terminal. The first line on standard output is the\n"
        u"device path; point the program at it, or at the --link path, which survives unplug/replug.\n"
        u"Control commands are read from standard input and from the --control socket, one a line;\n"
        u"each is answered by some lines and then \"ok\" or \"error: ...\":\n\n"_s +
        ControlInterpreter::helpText().join(u'\n'));
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Show this help."_s);
    const QCommandLineOption link(
        u"link"_s, u"Make a symbolic link PATH to the device (replaces a link there)."_s, u"PATH"_s);
    const QCommandLineOption control(u"control"_s, u"Listen for control commands on the unix socket PATH."_s,
                                     u"PATH"_s);
    const QCommandLineOption rate(u"rate"_s, u"Everyday traffic, events per minute (default 0)."_s, u"N"_s);
    const QCommandLineOption seed(u"seed"_s, u"Seed of the traffic and fault dice (default 1)."_s, u"N"_s);
    const QCommandLineOption preload(u"preload"_s, u"Start with N events stamped over the recent past."_s,
                                     u"N"_s);
    const QCommandLineOption series(u"series"_s, u"Digit and letter of the frame reply (default 3b)."_s,
                                    u"DL"_s);
    const QCommandLineOption noPace(u"no-pace"_s, u"Send answers at once instead of at 115200 baud."_s);
    const QCommandLineOption noPauses(
        u"no-pauses"_s, u"Leave out the logger's own pauses before the parts of an answer (the pace stays)."_s);
    const QCommandLineOption opScale(
        u"op-scale"_s, u"Scale the controller operation times, e.g. 0.01 for tests (default 1)."_s, u"F"_s);
    const QCommandLineOption buffer(u"buffer"_s, u"Events the logger keeps (default 20000)."_s, u"N"_s);
    const QCommandLineOption fault(
        u"fault"_s,
        u"A fault, KIND[=P][@CODE][:once|:always|:off|:PROBABILITY|:PERCENT%]; repeatable. Kinds: "_s +
            FaultPlan::names().join(u", "_s) + u"."_s,
        u"FAULT"_s);
    const QCommandLineOption noStdin(u"no-stdin"_s, u"Do not read control commands from standard input."_s);
    const QCommandLineOption record(
        u"record"_s, u"Write every event record handed out (F) and acknowledged (G), and every fault that strikes (!), to PATH."_s, u"PATH"_s);
    p.addOptions({help, link, control, rate, seed, preload, series, noPace, noPauses, opScale, buffer, fault,
                  noStdin, record});

    // parse just reports a problem, where process would print it and end the program; this way the
    // caller decides.
    if (!p.parse(arguments)) {
        *message = p.errorText();
        return Outcome::Error;
    }
    // Help is tested before the values, so --help with --rate x still shows the help, while an
    // unknown option has already failed above.
    if (p.isSet(help)) {
        *message = p.helpText();
        return Outcome::Help;
    }
    if (!p.positionalArguments().isEmpty()) {
        *message = u"unexpected argument %1"_s.arg(p.positionalArguments().first());
        return Outcome::Error;
    }
    const auto bad = [&](const QString &what) {
        *message = u"bad value for --%1"_s.arg(what);
        return Outcome::Error;
    };
    bool ok = true;
    o->link = p.value(link);
    o->control = p.value(control);
    // The comma expression converts and stores first and tests afterwards; the && before it skips
    // both when the option is absent. With --rate -2 the conversion succeeds, but the value below
    // zero is refused. The numeric options below use the same form.
    if (p.isSet(rate) && ((o->rate = p.value(rate).toDouble(&ok)), !ok || o->rate < 0))
        return bad(u"rate"_s);
    if (p.isSet(seed) && ((o->seed = p.value(seed).toULongLong(&ok)), !ok))
        return bad(u"seed"_s);
    if (p.isSet(preload) && ((o->preload = p.value(preload).toInt(&ok)), !ok || o->preload < 0))
        return bad(u"preload"_s);
    if (p.isSet(series)) {
        o->series = p.value(series).toLatin1();
        // The size test stands first so that indexes 0 and 1 exist. 3b passes; 0b, 3B and 3bc do
        // not.
        if (o->series.size() != 2 || o->series[0] < '1' || o->series[0] > '9' || o->series[1] < 'a' ||
            o->series[1] > 'z')
            return bad(u"series"_s);
    }
    // The switches are negative on the command line and positive in the struct. With pace false,
    // SimHost gives OutputScheduler a byte time of 0.
    o->pace = !p.isSet(noPace);
    o->pauses = !p.isSet(noPauses);
    if (p.isSet(opScale) &&
        ((o->operationScale = p.value(opScale).toDouble(&ok)), !ok || o->operationScale < 0))
        return bad(u"op-scale"_s);
    if (p.isSet(buffer) && ((o->bufferCapacity = p.value(buffer).toInt(&ok)), !ok || o->bufferCapacity < 1))
        return bad(u"buffer"_s);
    o->faults = p.values(fault);
    // A throwaway plan takes the settings in command-line order to find a bad one. SimHost applies
    // the same texts to the device later and ignores errors there, so this is where they get
    // reported.
    FaultPlan check;
    for (const QString &text : std::as_const(o->faults)) {
        QString error;
        if (!check.apply(text, &error)) {
            *message = u"--fault %1: %2"_s.arg(text, error);
            return Outcome::Error;
        }
    }
    o->readStdin = !p.isSet(noStdin);
    o->record = p.value(record);
    return Outcome::Run;
}

} // namespace kvr::sim
