// kvr1-sim: a simulated KVR1 event logger on a pseudo-terminal.
#include "SimHost.h"
#include "SimOptions.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace kvr::sim;

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
}

void catchSignal(int sig)
{
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) // started under nohup and the like: stay deaf to it
        return;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvr1-sim"));

    SimOptions options;
    QString message;
    switch (SimOptions::parse(QCoreApplication::arguments(), &options, &message)) {
    case SimOptions::Outcome::Help:
        std::fputs(qPrintable(message), stdout);
        return 0;
    case SimOptions::Outcome::Error:
        std::fprintf(stderr, "kvr1-sim: %s\n(try --help)\n", qPrintable(message));
        return 2;
    case SimOptions::Outcome::Run:
        break;
    }

    // A closed control client or stdout must not kill the logger, and a job
    // in the background must not be stopped for touching its terminal.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGTTOU, SIG_IGN);
    // Termination goes through the event loop so the link and socket are removed.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        std::perror("kvr1-sim: socketpair");
        return 1;
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        catchSignal(sig);

    SimHost host(options);
    QObject::connect(&host, &SimHost::quitRequested, &app, [] { QCoreApplication::quit(); });
    QString error;
    if (!host.start(&error)) {
        std::fprintf(stderr, "kvr1-sim: %s\n", qPrintable(error));
        return 1;
    }
    return app.exec();
}
