// kvr-collector: collects the logger's events with nobody logged in, and
// hands the line to the window while one is open on the same data folder.
#include "common/BuildConfig.h"
#include "common/Clock.h"
#include "common/DataFolder.h"
#include "service/CollectorService.h"
#include "service/ServiceLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace kvr;

namespace {

// onSignal() writes to end 1 and the event loop reads end 0. It is global because a signal handler
// gets no context argument.
int signalPipe[2] = {-1, -1};

// Only write() is called here, since a handler may use nothing but async-signal-safe functions;
// logging and Qt calls wait for the notifier in main().
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvr-collector"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kvr::build::Version));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Collects the KVR1 logger's events into the data folder with nobody logged in, and hands the "
        "serial line to the window of the Calvex Event Logger Software while one is open on that folder."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption folderOption(QStringList{QStringLiteral("data-folder")},
                                          QStringLiteral("The data folder (default: the window's choice)."),
                                          QStringLiteral("DIR"));
    parser.addOption(folderOption);
    parser.process(app);

    DataFolder::Choice folder;
    if (parser.isSet(folderOption)) {
        const QFileInfo given(parser.value(folderOption));
        // The path gets a closing slash, and a folder that does not exist yet counts as PerUser.
        folder.path = given.absoluteFilePath() + u'/';
        // A folder its group may write is a site's shared one: what the
        // collector makes there is the group's too.
        folder.kind = given.exists() && given.permission(QFileDevice::WriteGroup) ? DataFolder::Kind::Shared
                                                                                  : DataFolder::Kind::PerUser;
    } else {
        folder = DataFolder::choose(DataFolder::systemInputs());
    }
    if (!DataFolder::prepare(folder)) {
        ServiceLog::error(DataFolder::oneLine(folder.problem));
        return 1;
    }

    // SIGTERM and SIGINT end the collector between two exchanges.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        ServiceLog::error(QStringLiteral("No signal pipe."));
        return 1;
    }
    // The socket pair exists before the handlers are installed, because a signal may arrive at
    // once. SA_RESTART resumes interrupted system calls where the system allows it.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Writing to a socket whose other end has died would otherwise end the process; now the write
    // just fails.
    std::signal(SIGPIPE, SIG_IGN);

    // The service keeps a reference to the clock, so the clock is declared first and destroyed
    // last.
    SystemClock clock;
    CollectorService service(folder.path, folder.kind == DataFolder::Kind::Shared, clock);
    if (!service.start())
        return 1;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    bool quitting = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        // The byte must be read, or the notifier would keep firing.
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        // Further signals during the shutdown are swallowed, so quit() is called once.
        if (quitting)
            return;
        quitting = true;
        ServiceLog::info(QStringLiteral("Stopping."));
        // The event loop must go on running until the service calls back, as the exchange in
        // progress needs it to end.
        service.quit([] { QCoreApplication::exit(0); });
    });
    return QCoreApplication::exec();
}
