// The program's collection road for a long time against a simulated logger
// that makes every kind of line fault, is unplugged and replugged and
// restarts between a block and its acknowledgement; nobody clicks.
//
// Runs the program's Collector (the one-second tick, retriever, decoder with
// its user and controller fetches and data-file saves) and day files, without
// a window. kvr1-sim records every record it handed out and every record an
// acknowledgement removed; at the end the day files are compared with that
// record. Prints the figures and exits 0 when no acknowledged event is
// missing from the files.
//
//   soak [--events N] [--rate PER_MINUTE] [--fault-rate PERCENT] [--unplugs N]
//        [--unplug-ms MS] [--reboots N] [--minutes M] [--no-pace] [--seed S] [--dir DIR]
//   soak --compare APPDIR --delivered FILE
//
// The second form only compares: the records in FILE (one record of the
// logger a line, 20 hex digits) against the day files of the program in
// APPDIR, decoded over that program's data file (the unattended soak of the
// whole program uses it).
//
// It stops collecting once N events were acknowledged or M minutes passed,
// whichever comes first; the unplugs and restarts are spread over the time
// the traffic needs for N events, or over M minutes when that is shorter.
#include "../link/SimProcess.h"
#include "FakeMessageService.h"
#include "QuietConnectionView.h"
#include "collection/Collector.h"
#include "collection/EventDecoder.h"
#include "collection/EventLog.h"
#include "collection/EventLogFile.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MainShell.h"
#include "events/DayFileRecord.h"
#include "events/EventListModel.h"
#include "link/ConnectionView.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "link/SerialPortScanner.h"
#include "site/SiteDataFile.h"
#include "site/SiteStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace kvr;
using namespace Qt::StringLiterals;

namespace {

// The main window's part: the busy state is a count, the events timer is a
// real one-second timer that the road switches off and on.
class SoakShell : public MainShell {
public:
    explicit SoakShell(std::function<void()> tick)
    {
        m_timer.setInterval(1000);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(tick));
    }
    bool hourglassShown() const override { return m_busy > 0; }
    void beginBusy() override { ++m_busy; }
    void endBusy(bool) override { --m_busy; }
    void setStatusText(const QString &) override {}
    void restoreHintText() override {}
    QString activityText() const override { return m_activity; }
    void setActivityText(const QString &text) override { m_activity = text; }
    void processEvents() override { QCoreApplication::processEvents(); }
    bool eventsTimerEnabled() const override { return m_timer.isActive(); }
    void setEventsTimerEnabled(bool enabled) override
    {
        if (enabled && !m_timer.isActive())
            m_timer.start();
        else if (!enabled)
            m_timer.stop();
    }

private:
    QTimer m_timer;
    int m_busy = 0;
    QString m_activity;
};

// Boxes are counted by title and text, never waited for.
class CountingMessages : public MessageService {
public:
    MsgButton show(const MessageRequest &request) override
    {
        ++counts[request.title + u": "_s + QString(request.text).replace(u'\r', u' ')];
        return request.defaultButton;
    }
    std::map<QString, int> counts;
};

long rssKb(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

uint32_t stampOf(const QByteArray &raw)
{
    return uint32_t(uint8_t(raw[6])) | uint32_t(uint8_t(raw[7])) << 8 | uint32_t(uint8_t(raw[8])) << 16 |
           uint32_t(uint8_t(raw[9])) << 24;
}

struct Ledger {
    qint64 delivered = 0; // records handed out, repeats included
    std::map<uint32_t, int> deliveredStamps;
    std::map<uint32_t, int> acknowledged; // per stamp
    qint64 acknowledgedCount = 0;
    std::vector<QByteArray> acknowledgedRecords;
};

// The decoder's fetches, answered by nobody: decoding for the comparison
// must not change what it compares with.
class NoSync : public SiteSync {
public:
    void fetchLoggerUser(int, bool, bool) override {}
    bool fetchLoggerController(int) override { return false; }
    void saveSiteData() override {}
};

QString fieldsOf(const EventStruct &e)
{
    return u"%1 c%2 d%3 k%4 [%5] [%6]"_s.arg(e.Time, 8, 16, QLatin1Char('0'))
        .arg(e.Controller + 1)
        .arg(e.Door + 1)
        .arg(e.Kind)
        .arg(e.EventText, e.ActionText);
}

struct Comparison {
    qint64 delivered = 0;
    qint64 notDecoding = 0; // records the decoder drops: never filed
    qint64 found = 0;
    qint64 different = 0; // a record of the same time filed with other fields
    qint64 missing = 0;
    qint64 surplus = 0; // filed more often than delivered (blocks handed out again)
    QStringList examples;
    QStringList surplusExamples; // the first of those, by time
};

// Each delivered record against the day files, field by field: time,
// controller, door, kind, event and action as the program's decoder makes
// them of the logger's bytes over the site at the end. An event of a user
// whose name the program did not have yet when it filed it reads "User #"
// and the number: that reading counts as well.
Comparison compareWithFiles(const SiteData &site, const std::vector<QByteArray> &delivered,
                            const QString &logsDir)
{
    NoSync noSync;
    auto named = std::make_unique<SiteData>(site);
    auto nameless = std::make_unique<SiteData>(site);
    for (UserStruct &u : nameless->Users)
        u.Name.clear();
    for (BackupUserStruct &b : nameless->BackupUsers)
        b.Name.clear();
    EventDecoder namedDecoder(*named, noSync);
    EventDecoder namelessDecoder(*nameless, noSync);

    std::map<QString, int> filed;
    std::map<uint32_t, QStringList> filedByTime;
    const QDir logs(logsDir);
    for (const QString &name : logs.entryList({u"EL*.KVR"_s}, QDir::Files)) {
        QFile f(logs.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        EventStruct e;
        while (DayFileRecord::read(f, e))
            if (e.Kind != SoftwareEventKind)
                ++filed[fieldsOf(e)];
    }
    Comparison c;
    std::vector<std::pair<QByteArray, QString>> unmatched;
    for (const QByteArray &raw : delivered) {
        if (raw.size() != 10)
            continue;
        ++c.delivered;
        const auto *bytes = reinterpret_cast<const uint8_t *>(raw.constData());
        EventStruct withNames, withoutNames;
        if (!namedDecoder.DecodeEvent(bytes, withNames) ||
            !namelessDecoder.DecodeEvent(bytes, withoutNames)) {
            ++c.notDecoding;
            continue;
        }
        // A two-user event may have had one name and not the other.
        QStringList readings{withNames.EventText};
        const QStringList nameParts = withNames.EventText.split(u" & "_s);
        const QStringList numberParts = withoutNames.EventText.split(u" & "_s);
        if (nameParts.size() == numberParts.size()) {
            readings.clear();
            for (int mask = 0; mask < (1 << nameParts.size()); ++mask) {
                QStringList parts;
                for (qsizetype i = 0; i < nameParts.size(); ++i)
                    parts << ((mask >> i & 1) ? numberParts[i] : nameParts[i]);
                readings << parts.join(u" & "_s);
            }
        }
        bool taken = false;
        for (const QString &reading : std::as_const(readings)) {
            EventStruct e = withNames;
            e.EventText = reading;
            const QString key = fieldsOf(e);
            auto it = filed.find(key);
            if (!taken && it != filed.end() && it->second > 0) {
                --it->second;
                taken = true;
            }
        }
        if (taken)
            ++c.found;
        else
            unmatched.emplace_back(raw, fieldsOf(withNames));
    }
    // What is left in the files, by time: a delivered record not found may
    // have been filed there with other fields.
    for (const auto &[key, count] : filed) {
        for (int i = 0; i < count; ++i)
            filedByTime[key.left(8).toUInt(nullptr, 16)].append(key);
        c.surplus += count;
    }
    for (const auto &[raw, expected] : unmatched) {
        QStringList &sameTime = filedByTime[expected.left(8).toUInt(nullptr, 16)];
        if (!sameTime.isEmpty()) {
            ++c.different;
            --c.surplus;
            if (c.examples.size() < 20)
                c.examples << u"%1 is %2, filed as %3"_s.arg(QString::fromLatin1(raw.toHex()), expected,
                                                             sameTime.takeFirst());
            else
                sameTime.removeFirst();
        } else {
            ++c.missing;
            if (c.examples.size() < 20)
                c.examples << u"%1 is %2, not filed"_s.arg(QString::fromLatin1(raw.toHex()), expected);
        }
    }
    for (const auto &[time, keys] : filedByTime) {
        for (const QString &key : keys)
            if (c.surplusExamples.size() < 10)
                c.surplusExamples << key;
    }
    return c;
}

void printComparison(const Comparison &c)
{
    std::printf("compared field by field (time, controller, door, kind, event, action): %lld delivered, "
                "%lld of them not decoding (never filed), %lld found, %lld filed differently, %lld missing, "
                "%lld more in the files (blocks handed out again)\n",
                c.delivered, c.notDecoding, c.found, c.different, c.missing, c.surplus);
    for (const QString &line : c.examples)
        std::printf("  %s\n", qPrintable(line));
    for (const QString &line : c.surplusExamples)
        std::printf("  in the files more often than delivered: %s\n", qPrintable(line));
}

// soak --compare APPDIR --delivered FILE
int compareOnly(const QString &appDir, const QString &deliveredPath)
{
    auto site = std::make_unique<SiteData>();
    if (!SiteDataFile::load(*site, appDir + u"/KVR.DAT"_s) &&
        !SiteDataFile::load(*site, appDir + u"/KVR.BAK"_s)) {
        std::fprintf(stderr, "soak: cannot read the data file in %s\n", qPrintable(appDir));
        return 2;
    }
    QFile in(deliveredPath);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "soak: cannot read %s\n", qPrintable(deliveredPath));
        return 2;
    }
    std::vector<QByteArray> delivered;
    for (const QByteArray &line : in.readAll().split('\n'))
        if (line.trimmed().size() == 20)
            delivered.push_back(QByteArray::fromHex(line.trimmed()));
    const Comparison c = compareWithFiles(*site, delivered, appDir + u"/logs"_s);
    printComparison(c);
    std::fflush(stdout);
    return c.missing == 0 && c.different == 0 ? 0 : 1;
}

Ledger readLedger(const QString &path)
{
    Ledger l;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return l;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.size() != 22 || (line[0] != 'F' && line[0] != 'G'))
            continue; // fault lines ("! ...") and anything torn
        const QByteArray raw = QByteArray::fromHex(line.mid(2));
        const uint32_t stamp = stampOf(raw);
        if (line[0] == 'F') {
            ++l.delivered;
            ++l.deliveredStamps[stamp];
        } else if (line[0] == 'G') {
            ++l.acknowledgedCount;
            ++l.acknowledged[stamp];
            l.acknowledgedRecords.push_back(raw);
        }
    }
    return l;
}

// Acknowledged records so far, counted line by line without keeping any:
// the program's memory is what the run samples, not the harness's ledger.
qint64 countAcknowledged(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    qint64 n = 0;
    char line[64];
    for (qint64 got; (got = f.readLine(line, sizeof line)) > 0;)
        if (got == 23 && line[0] == 'G')
            ++n;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption eventsOpt(u"events"_s, u"Events to collect (default 100000)."_s, u"N"_s,
                                       u"100000"_s);
    const QCommandLineOption rateOpt(u"rate"_s, u"Logger traffic, events a minute (default 6000)."_s, u"N"_s,
                                     u"6000"_s);
    const QCommandLineOption faultOpt(
        u"fault-rate"_s, u"Percent of frames each line fault strikes (default 3)."_s, u"P"_s, u"3"_s);
    const QCommandLineOption unplugsOpt(u"unplugs"_s, u"Unplug and replug cycles (default 10)."_s, u"N"_s,
                                        u"10"_s);
    const QCommandLineOption unplugMsOpt(u"unplug-ms"_s, u"How long each unplug lasts (default 3000)."_s,
                                         u"MS"_s, u"3000"_s);
    const QCommandLineOption rebootsOpt(
        u"reboots"_s, u"Logger restarts between a block and its acknowledgement (default 5)."_s, u"N"_s,
        u"5"_s);
    const QCommandLineOption minutesOpt(
        u"minutes"_s, u"Stop collecting after M minutes at the latest (default 0: no limit)."_s, u"M"_s,
        u"0"_s);
    const QCommandLineOption noPaceOpt(u"no-pace"_s,
                                       u"The logger answers at once instead of at 115200 baud."_s);
    const QCommandLineOption seedOpt(u"seed"_s, u"Seed of the traffic and the faults (default 1)."_s, u"S"_s,
                                     u"1"_s);
    const QCommandLineOption dirOpt(u"dir"_s, u"Keep the program's folder and the record in DIR."_s,
                                    u"DIR"_s);
    const QCommandLineOption compareOpt(
        u"compare"_s,
        u"Only compare the records of --delivered with the day files of the program in APPDIR."_s,
        u"APPDIR"_s);
    const QCommandLineOption deliveredOpt(
        u"delivered"_s, u"The logger's delivered records, 20 hex digits a line."_s, u"FILE"_s);
    const QCommandLineOption lagOpt(
        u"lag"_s,
        u"Also the late-answer fault at the fault rate: every answer it strikes MS ms late, or spread "
        "evenly over MIN-MAX ms (such as 500-3000)."_s,
        u"MS|MIN-MAX"_s);
    parser.addOptions({eventsOpt, rateOpt, faultOpt, unplugsOpt, unplugMsOpt, rebootsOpt, minutesOpt,
                       noPaceOpt, seedOpt, dirOpt, compareOpt, deliveredOpt, lagOpt});
    parser.process(app);
    if (parser.isSet(compareOpt))
        return compareOnly(parser.value(compareOpt), parser.value(deliveredOpt));

    const qint64 target = parser.value(eventsOpt).toLongLong();
    const double rate = parser.value(rateOpt).toDouble();
    const QString faultRate = parser.value(faultOpt) + u"%"_s;
    const int unplugs = parser.value(unplugsOpt).toInt();
    const int unplugMs = parser.value(unplugMsOpt).toInt();
    const int reboots = parser.value(rebootsOpt).toInt();

    QTemporaryDir temporary;
    const QString root = parser.isSet(dirOpt) ? parser.value(dirOpt) : temporary.path();
    QDir().mkpath(root + u"/program"_s);
    const QString ledgerPath = root + u"/ledger.txt"_s;
    QFile::remove(ledgerPath);

    QStringList simArgs = {u"--op-scale"_s,       u"0"_s,      u"--seed"_s,
                           parser.value(seedOpt), u"--rate"_s, QString::number(rate),
                           u"--record"_s,         ledgerPath};
    if (parser.isSet(noPaceOpt))
        simArgs << u"--no-pace"_s;
    for (const char *kind : {"noreply", "wrongreply", "noack", "short", "badsum", "late", "slow", "garbage"})
        simArgs << u"--fault"_s << QLatin1StringView(kind) + u":"_s + faultRate;
    if (parser.isSet(lagOpt))
        simArgs << u"--fault"_s << u"lag="_s + parser.value(lagOpt) + u":"_s + faultRate;
    test::SimProcess sim;
    if (!sim.start(simArgs)) {
        std::fprintf(stderr, "soak: %s\n", qPrintable(sim.error()));
        return 2;
    }
    std::printf("simulator: %s\n", qPrintable(simArgs.join(u' ')));

    AppState state;
    state.AppDir = root + u"/program/"_s;
    state.AutoCheckTime = 1;
    auto site = std::make_unique<SiteData>();
    SiteDataFile::setDefaults(*site);
    site->Operators.push_back(SiteDataFile::defaultOperator());
    CountingMessages messages;
    SystemClock clock;
    EventListModel live(state);
    live.setRowLimit(200);
    EventLogFile logFile(state, messages, clock);
    EventLog log(state, clock, live, logFile);
    SiteStore store(*site, state, messages);

    QElapsedTimer wall;
    wall.start();
    // Unplug bookkeeping: when each replug happened and when the program was
    // online again.
    qint64 replugAtMs = -1;
    std::vector<qint64> backOnline;
    bool online = false;
    const auto onlineChanged = [&](bool on) {
        online = on;
        if (on && replugAtMs >= 0 && wall.elapsed() >= replugAtMs) {
            backOnline.push_back(wall.elapsed() - replugAtMs);
            replugAtMs = -1;
        }
    };

    // The program's collecting road, ticked as the window ticks it.
    std::unique_ptr<Collector> collector;
    SoakShell shell([&] { collector->tick(true); });
    LoggerLink link(state, shell, clock);
    SerialPortScanner scanner([&] { return QStringList{sim.linkPath()}; });
    test::QuietConnectionView view([&](bool isOnline, const QString &series) {
        log.LogSoftwareEvent(EventLog::connectionEvent(isOnline, series));
        onlineChanged(isOnline);
    });
    LoggerConnection connection(state, link, scanner, view, messages, shell);
    collector = std::make_unique<Collector>(
        Collector::Parts{state, *site, messages, shell, link, connection, log, store});

    connection.refreshPortList();
    connection.openLoggerPort(SerialPortScanner::FirstExtraNumber, true, false);
    shell.setEventsTimerEnabled(true);

    // The campaign: unplugs and restarts spread over the expected time.
    const double limitMs = parser.value(minutesOpt).toDouble() * 60000.0;
    double expectedMs = double(target) / rate * 60000.0;
    if (limitMs > 0)
        expectedMs = qMin(expectedMs, limitMs);
    const auto every = [&](int n) { return n > 0 ? qint64(expectedMs / (n + 1)) : -1; };
    qint64 nextUnplug = every(unplugs), nextReboot = every(reboots);
    int unplugsDone = 0, rebootsDone = 0, notBackOnline = 0;
    std::vector<long> rssSamples;
    qint64 nextSample = 0;
    const double cpuStart = cpuSeconds();
    qint64 acknowledged = 0;
    QTimer campaign;
    campaign.setInterval(200);
    QObject::connect(&campaign, &QTimer::timeout, [&] {
        const qint64 now = wall.elapsed();
        if (now >= nextSample) {
            rssSamples.push_back(rssKb("VmRSS:"));
            nextSample = now + 30000;
            acknowledged = countAcknowledged(ledgerPath);
            std::printf("%6.0f s: %lld acknowledged, RSS %ld kB, %s\n", double(now) / 1000.0, acknowledged,
                        rssSamples.back(), online ? "online" : "offline");
            std::fflush(stdout);
        }
        // A replug the program never came back from within a minute is
        // counted as such, and the campaign goes on.
        if (replugAtMs >= 0 && now > replugAtMs + 60000) {
            ++notBackOnline;
            replugAtMs = -1;
        }
        if (nextUnplug >= 0 && now >= nextUnplug && unplugsDone < unplugs && replugAtMs < 0) {
            sim.command(u"unplug %1"_s.arg(unplugMs));
            replugAtMs = now + unplugMs;
            ++unplugsDone;
            nextUnplug = now + every(unplugs);
        }
        if (nextReboot >= 0 && now >= nextReboot && rebootsDone < reboots) {
            sim.command(u"fault reboot=2000"_s);
            ++rebootsDone;
            nextReboot = now + every(reboots);
        }
        if (acknowledged >= target || (limitMs > 0 && double(now) >= limitMs))
            app.quit();
    });
    campaign.start();
    app.exec();
    campaign.stop();

    // The rest: no traffic, no faults, until the logger has nothing waiting.
    sim.command(u"rate 0"_s);
    sim.command(u"fault off"_s);
    for (QElapsedTimer drain; drain.elapsed() < 120000;) {
        QTimer::singleShot(1500, &app, &QCoreApplication::quit);
        app.exec();
        bool empty = false;
        for (const QString &l : sim.command(u"status"_s))
            if (l.contains(u"waiting 0"_s))
                empty = true;
        if (empty && online && !shell.hourglassShown())
            break;
    }
    shell.setEventsTimerEnabled(false);
    const double cpu = cpuSeconds() - cpuStart;
    const qint64 elapsedMs = wall.elapsed();
    rssSamples.push_back(rssKb("VmRSS:"));
    sim.stop();

    // What the files hold, by time stamp.
    const Ledger ledger = readLedger(ledgerPath);
    std::map<uint32_t, int> inFiles;
    qint64 filed = 0;
    const QDir logs(state.AppDir + u"logs"_s);
    for (const QString &name : logs.entryList({u"EL*.KVR"_s}, QDir::Files)) {
        QFile f(logs.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        EventStruct e;
        while (DayFileRecord::read(f, e))
            if (e.Kind != SoftwareEventKind) {
                ++inFiles[e.Time];
                ++filed;
            }
    }
    qint64 missing = 0, duplicates = 0, unknown = 0;
    for (const auto &[stamp, count] : ledger.acknowledged) {
        const auto it = inFiles.find(stamp);
        const int have = it == inFiles.end() ? 0 : it->second;
        missing += qMax(0, count - have);
    }
    for (const auto &[stamp, have] : inFiles) {
        const auto ack = ledger.acknowledged.find(stamp);
        const int acked = ack == ledger.acknowledged.end() ? 0 : ack->second;
        if (!ledger.deliveredStamps.count(stamp))
            unknown += have; // never handed out: a record spoiled on the line
        else
            duplicates += qMax(0, have - acked);
    }

    std::printf("\nrun: %.1f min, %lld events asked, traffic %.0f/min, %s of frames per fault kind, "
                "%d unplugs of %d ms, %d restarts, %s\n",
                double(elapsedMs) / 60000.0, target, rate, qPrintable(faultRate), unplugsDone, unplugMs,
                rebootsDone, parser.isSet(noPaceOpt) ? "no pacing" : "115200 baud pacing");
    std::printf("delivered (handed out, repeats included): %lld\n", ledger.delivered);
    std::printf("acknowledged: %lld\n", ledger.acknowledgedCount);
    std::printf("in the day files: %lld\n", filed);
    std::printf("acknowledged but missing from the files: %lld\n", missing);
    std::printf("in the files more often than acknowledged (resent blocks): %lld\n", duplicates);
    std::printf("in the files but never handed out (spoiled records): %lld\n", unknown);
    const Comparison fields = compareWithFiles(*site, ledger.acknowledgedRecords, state.AppDir + u"logs"_s);
    printComparison(fields);
    std::printf("crashes: 0 (the run ended normally)\n");
    std::sort(backOnline.begin(), backOnline.end());
    std::printf("back online after a replug (ms):");
    for (qint64 ms : backOnline)
        std::printf(" %lld", ms);
    std::printf("  [%zu of %d replugs; not online again within a minute: %d]\n", backOnline.size(),
                unplugsDone, notBackOnline);
    std::printf("RSS every 30 s (kB):");
    for (long kb : rssSamples)
        std::printf(" %ld", kb);
    std::printf("\npeak RSS: %ld kB\n", rssKb("VmHWM:"));
    std::printf("CPU: %.1f s over %.1f s wall (%.1f %%)\n", cpu, double(elapsedMs) / 1000.0,
                100.0 * cpu / (double(elapsedMs) / 1000.0));
    std::printf("boxes:\n");
    for (const auto &[text, count] : messages.counts)
        std::printf("  %5d  %s\n", count, qPrintable(text));
    std::fflush(stdout);
    return missing == 0 && fields.missing == 0 && fields.different == 0 && notBackOnline == 0 ? 0 : 1;
}
