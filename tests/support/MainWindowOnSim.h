#pragma once
// The whole main window on the simulated logger, for commands the operator
// starts while a background exchange (the once-a-second presence check)
// waits on the line.
#include "link/SimProcess.h"

#include "app/ui/TMainForm.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "site/SiteData.h"

#include "FakeMessageService.h"
#include "PumpUntil.h"
#include "ScriptedFileDialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kvr::test {

class MainWindowOnSim {
public:
    // Starts the simulator and the window and waits until it is online.
    [[nodiscard]] bool start(QString *failure)
    {
        if (!sim.start({QStringLiteral("--no-pace"), QStringLiteral("--op-scale"), QStringLiteral("0")})) {
            *failure = sim.error();
            return false;
        }
        QFile ini(dir.filePath(QStringLiteral("KVR.INI")));
        if (!dir.isValid() || !ini.open(QIODevice::WriteOnly)) {
            *failure = QStringLiteral("no settings file");
            return false;
        }
        ini.write("[Main]\r\nComPort=100\r\nAutoCheck=0\r\n[Ports]\r\nExtra=" + sim.linkPath().toLocal8Bit() +
                  "\r\n");
        ini.close();
        state.AppDir = dir.path() + u'/';
        form = std::make_unique<TMainForm>(MainContext{state, *site, messages, dialogs, clock});
        form->show();
        if (!pumpUntil([this] { return state.Online; }, 10000)) {
            *failure = QStringLiteral("never online");
            return false;
        }
        messages.shown.clear(); // the start's own boxes (no data file yet)
        return true;
    }

    // Runs `command` once from inside the next exchange of the presence
    // check, as a click the window handles while the link waits; true when
    // it ran. waitShown tells whether the busy display was up right after.
    [[nodiscard]] bool duringBackgroundExchange(const std::function<void()> &command, bool *waitShown = nullptr)
    {
        bool ran = false;
        QTimer watch;
        // A zero timer is due at every pass of any event loop, so the pump
        // inside the link's wait runs it too (a 2 ms one could have just run
        // in the outer loop and miss every wait).
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (ran || !state.Busy)
                return;
            ran = true;
            watch.stop();
            command();
            if (waitShown)
                *waitShown = form->hourglassShown();
        });
        watch.start();
        return pumpUntil([&] { return ran; }, 10000);
    }

    // The boxes whose text says the logger was not reached.
    int communicationErrors() const
    {
        int n = 0;
        for (const MessageRequest &m : messages.shown)
            n += m.text.contains(QStringLiteral("Communication Error")) ? 1 : 0;
        return n;
    }

    QStringList simCommand(const QString &line)
    {
        QString failure;
        const QStringList answer = sim.command(line, &failure);
        EXPECT_TRUE(failure.isEmpty()) << qPrintable(line) << ": " << qPrintable(failure);
        return answer;
    }

    SimProcess sim;
    QTemporaryDir dir;
    AppState state;
    std::unique_ptr<SiteData> site = std::make_unique<SiteData>();
    FakeMessageService messages;
    ScriptedFileDialogs dialogs;
    SystemClock clock;
    std::unique_ptr<TMainForm> form;
};

} // namespace kvr::test
