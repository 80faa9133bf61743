// Kills a writer with SIGKILL at random moments while it saves the data file
// or appends to the day files, again and again in the same folder, and
// checks after every kill what the next start would find:
//
//   save    the site loads (KVR.DAT, else KVR.BAK) with every operator and
//           user of the site, at the generation last reported saved or the
//           one being saved;
//   append  every day file reads as whole records up to at most one
//           incomplete last record; the records hold every event reported
//           appended, each once and in order, and the appends of the next
//           round (and one more at the end) read back behind them.
//
//   crash_harness [--mode save|append|both] [--rounds N] [--seed S] [--dir DIR]
//
// Exit status 0 when every check held. The writer is this program itself,
// started with --writer save|append DIR.
#include "FakeMessageService.h"
#include "collection/EventLogFile.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/LoggerTime.h"
#include "events/DayFileRecord.h"
#include "site/SiteDataFile.h"
#include "site/SiteStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

using namespace kvr;
using namespace Qt::StringLiterals;

namespace {

constexpr int Operators = 20;
constexpr int Users = 300;
constexpr int GenerationSlot = UserCount - 1;
const QStringList DayFiles = {u"EL260301.KVR"_s, u"EL260302.KVR"_s, u"EL260303.KVR"_s};

// The site every round must find again: operators and users that never change.
std::unique_ptr<SiteData> baseSite()
{
    auto site = std::make_unique<SiteData>();
    SiteDataFile::setDefaults(*site);
    for (int i = 0; i < Operators; ++i)
        site->Operators.push_back({u"op%1"_s.arg(QString::number(i).rightJustified(2, u'0')),
                                   u"pw%1x"_s.arg(i), uint8_t(1 + i % 3)});
    for (int u = 0; u < Users; ++u) {
        UserStruct &user = site->Users[size_t(u)];
        user.Name = u"User %1"_s.arg(u);
        user.Code = {uint8_t(0x10 + u % 9), uint8_t(0x20 + u % 7), 0x3F, 0xFF, 0xFF};
        user.OutputModes.fill(uint8_t(u % 3));
        user.NameValidFrom = uint32_t(1000 + u);
    }
    return site;
}

int generationOf(const SiteData &site)
{
    const QString name = site.Users[GenerationSlot].Name;
    return name.startsWith(u"Gen "_s) ? name.mid(4).toInt() : 0;
}

EventStruct appendedEvent(int n)
{
    // Three day files in turn, and texts of varying length.
    return {LoggerTime::compose({2026, 3, 1 + n % 3, 12, 0, n % 60, false}),
            uint8_t(n % 8),
            uint8_t(1 + n % 2),
            1,
            u"Event %1"_s.arg(n),
            QString(n % 40, u'x'),
            u"Door"_s};
}

int numberOf(const EventStruct &event)
{
    return event.EventText.startsWith(u"Event "_s) ? event.EventText.mid(6).toInt() : -1;
}

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// The writers run until they are killed.
int saveWriter(const QString &dir)
{
    AppState state;
    state.AppDir = dir + u'/';
    auto site = std::make_unique<SiteData>();
    test::FakeMessageService messages;
    SiteStore store(*site, state, messages);
    if (!store.LoadAtStartup())
        return 3;
    say("ready\n");
    for (int generation = generationOf(*site) + 1;; ++generation) {
        site->Users[GenerationSlot].Name = u"Gen %1"_s.arg(generation);
        if (!store.SaveSiteData())
            return 2;
        say("saved " + QByteArray::number(generation) + '\n');
    }
}

struct LogContent {
    std::vector<int> numbers; // in file order, file by file
    QStringList problems;
    int tails = 0; // files with an incomplete last record
};

LogContent readLogs(const QString &dir)
{
    LogContent content;
    for (const QString &name : DayFiles) {
        QFile file(dir + u"/logs/"_s + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const qint64 whole = DayFileRecord::completeLength(bytes);
        if (whole < bytes.size())
            ++content.tails;
        file.seek(0);
        EventStruct event;
        int previous = -1;
        while (DayFileRecord::read(file, event)) {
            const int n = numberOf(event);
            if (n < 0 || event != appendedEvent(n) || n <= previous)
                content.problems << u"%1: record out of place after %2"_s.arg(name).arg(previous);
            previous = n;
            content.numbers.push_back(n);
        }
        if (file.pos() != whole)
            content.problems << u"%1: the reader stopped at %2, whole records end at %3"_s.arg(name)
                                    .arg(file.pos())
                                    .arg(whole);
    }
    std::sort(content.numbers.begin(), content.numbers.end());
    return content;
}

int appendWriter(const QString &dir)
{
    AppState state;
    state.AppDir = dir + u'/';
    test::FakeMessageService messages;
    SystemClock clock;
    EventLogFile log(state, messages, clock);
    const LogContent before = readLogs(dir);
    say("ready\n");
    for (int n = before.numbers.empty() ? 0 : before.numbers.back() + 1;; ++n) {
        if (!log.AppendEventToFile(appendedEvent(n)))
            return 2;
        say("appended " + QByteArray::number(n) + '\n');
    }
}

struct Round {
    int lastReported = -1; // the writer's last "saved N" / "appended N"
    bool started = false;
};

// Starts a writer, lets it work for a random moment after it is ready and
// kills it.
Round runAndKill(const QString &mode, const QString &dir, QRandomGenerator &dice)
{
    QProcess writer;
    writer.setProgram(QCoreApplication::applicationFilePath());
    writer.setArguments({u"--writer"_s, mode, dir});
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start();
    Round round;
    QByteArray out;
    QDeadlineTimer ready(20000);
    while (!out.contains("ready\n") && !ready.hasExpired() && writer.state() != QProcess::NotRunning) {
        writer.waitForReadyRead(50);
        out += writer.readAllStandardOutput();
    }
    round.started = out.contains("ready\n");
    // Drain while waiting, so the writer never blocks on a full pipe.
    const int delayMs = int(dice.bounded(1, 60));
    for (QDeadlineTimer d(delayMs); !d.hasExpired();) {
        writer.waitForReadyRead(int(qMax<qint64>(1, d.remainingTime())));
        out += writer.readAllStandardOutput();
    }
    writer.kill(); // SIGKILL
    writer.waitForFinished(10000);
    out += writer.readAllStandardOutput();
    static const QRegularExpression reported(u"(?:saved|appended) (\\d+)\\n"_s);
    for (auto m = reported.globalMatch(QString::fromLatin1(out)); m.hasNext();)
        round.lastReported = m.next().captured(1).toInt();
    return round;
}

struct Tally {
    int kills = 0;
    int failures = 0;
    std::map<QString, int> counts;
};

void fail(Tally &tally, int round, const QString &what)
{
    ++tally.failures;
    std::fprintf(stderr, "round %d: %s\n", round, qPrintable(what));
}

Tally saveCampaign(const QString &dir, int rounds, QRandomGenerator &dice)
{
    Tally tally;
    AppState state;
    state.AppDir = dir + u'/';
    test::FakeMessageService messages;
    const auto base = baseSite();
    {
        SiteStore seed(*base, state, messages);
        if (!seed.SaveSiteData())
            fail(tally, 0, u"the first save failed"_s);
    }
    int lastSaved = 0;
    for (int r = 1; r <= rounds; ++r) {
        const Round round = runAndKill(u"save"_s, dir, dice);
        ++tally.kills;
        if (!round.started) {
            fail(tally, r, u"the writer did not start"_s);
            continue;
        }
        lastSaved = qMax(lastSaved, round.lastReported);
        const bool hadDat = QFile::exists(dir + u"/KVR.DAT"_s);
        const bool hadBk2 = QFile::exists(dir + u"/KVR.BK2"_s);
        auto site = std::make_unique<SiteData>();
        SiteStore store(*site, state, messages);
        if (!store.LoadAtStartup()) {
            fail(tally, r, u"neither KVR.DAT nor KVR.BAK loads"_s);
            continue;
        }
        ++tally.counts[hadDat ? u"loaded KVR.DAT"_s : u"loaded KVR.BAK (no KVR.DAT)"_s];
        if (hadBk2)
            ++tally.counts[u"KVR.BK2 left behind"_s];
        if (site->Operators != base->Operators)
            fail(tally, r, u"operators differ: %1 read"_s.arg(site->Operators.size()));
        for (int u = 0; u < Users; ++u)
            if (site->Users[size_t(u)] != base->Users[size_t(u)]) {
                fail(tally, r, u"user %1 differs"_s.arg(u));
                break;
            }
        const int generation = generationOf(*site);
        if (generation < lastSaved || generation > lastSaved + 1)
            fail(tally, r, u"generation %1 read, %2 was reported saved"_s.arg(generation).arg(lastSaved));
        else
            ++tally
                  .counts[generation == lastSaved ? u"last saved generation"_s : u"generation being saved"_s];
        // A save that was complete but not yet reported is where the next
        // writer goes on from.
        lastSaved = qMax(lastSaved, generation);
        const QStringList others =
            QDir(dir).entryList(QDir::Files).filter(QRegularExpression(u"^(?!KVR\\.(DAT|BAK|BK2)$)"_s));
        if (!others.isEmpty())
            tally.counts[u"other files in the folder at the end"_s] = int(others.size());
    }
    return tally;
}

Tally appendCampaign(const QString &dir, int rounds, QRandomGenerator &dice)
{
    Tally tally;
    int lastAppended = -1;
    const auto check = [&](int r) {
        const LogContent content = readLogs(dir);
        for (const QString &p : content.problems)
            fail(tally, r, p);
        tally.counts[u"most files with an incomplete last record at once"_s] =
            qMax(tally.counts[u"most files with an incomplete last record at once"_s], content.tails);
        if (content.tails > 0)
            ++tally.counts[u"rounds that left an incomplete record"_s];
        const int newest = content.numbers.empty() ? -1 : content.numbers.back();
        for (size_t i = 0; i < content.numbers.size(); ++i)
            if (content.numbers[i] != int(i)) {
                fail(tally, r, u"events missing or twice near %1"_s.arg(content.numbers[i]));
                break;
            }
        if (newest < lastAppended || newest > lastAppended + 1)
            fail(tally, r, u"newest event %1, %2 was reported appended"_s.arg(newest).arg(lastAppended));
        else if (newest == lastAppended + 1)
            ++tally.counts[u"event being appended found whole"_s];
        lastAppended = newest;
        return content;
    };
    for (int r = 1; r <= rounds; ++r) {
        const Round round = runAndKill(u"append"_s, dir, dice);
        ++tally.kills;
        if (!round.started) {
            fail(tally, r, u"the writer did not start"_s);
            continue;
        }
        lastAppended = qMax(lastAppended, round.lastReported);
        check(r);
    }
    // One more append from here: it must read back behind all the others.
    AppState state;
    state.AppDir = dir + u'/';
    test::FakeMessageService messages;
    SystemClock clock;
    EventLogFile log(state, messages, clock);
    for (int i = 1; i <= DayFiles.size(); ++i)
        if (!log.AppendEventToFile(appendedEvent(lastAppended + i)))
            fail(tally, rounds + 1, u"the last append failed"_s);
    lastAppended += int(DayFiles.size());
    check(rounds + 1);
    tally.counts[u"events in the files"_s] = lastAppended + 1;
    return tally;
}

void report(const char *mode, const Tally &tally)
{
    std::printf("%s: %d kills, %d failed checks\n", mode, tally.kills, tally.failures);
    for (const auto &[what, count] : tally.counts)
        std::printf("  %s: %d\n", qPrintable(what), count);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--writer"_s)
        return args[2] == u"save"_s ? saveWriter(args[3]) : appendWriter(args[3]);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption mode(u"mode"_s, u"save, append or both (default both)."_s, u"MODE"_s, u"both"_s);
    const QCommandLineOption rounds(u"rounds"_s, u"Kills per mode (default 100)."_s, u"N"_s, u"100"_s);
    const QCommandLineOption seed(u"seed"_s, u"Seed of the kill moments (default: random)."_s, u"S"_s);
    const QCommandLineOption dirOption(u"dir"_s, u"Work in DIR (kept) instead of a temporary folder."_s,
                                       u"DIR"_s);
    parser.addOptions({mode, rounds, seed, dirOption});
    parser.process(app);

    const quint32 seedValue =
        parser.isSet(seed) ? parser.value(seed).toUInt() : QRandomGenerator::global()->generate();
    QRandomGenerator dice(seedValue);
    std::printf("seed %u\n", seedValue);
    QTemporaryDir temporary;
    const QString root = parser.isSet(dirOption) ? parser.value(dirOption) : temporary.path();
    const int n = parser.value(rounds).toInt();
    const QString which = parser.value(mode);
    int failures = 0;
    if (which != u"append"_s) {
        const QString dir = root + u"/save"_s;
        QDir().mkpath(dir);
        const Tally t = saveCampaign(dir, n, dice);
        report("save", t);
        failures += t.failures;
    }
    if (which != u"save"_s) {
        const QString dir = root + u"/append"_s;
        QDir().mkpath(dir);
        const Tally t = appendCampaign(dir, n, dice);
        report("append", t);
        failures += t.failures;
    }
    return failures == 0 ? 0 : 1;
}
