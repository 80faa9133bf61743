/*
 * Turns calls on the main window into counters, flags and text lists that a test reads directly,
 * while event processing still runs for real.
 */
#pragma once
#include "common/MainShell.h"

#include <QCoreApplication>
#include <QStringList>

namespace kvr::test {

// Records what the logic asked of the main window.
class FakeShell : public MainShell {
public:
    bool hourglassShown() const override { return busyDepth > 0; }
    void beginBusy() override
    {
        ++busyDepth;
        ++busyStarts;
    }
    // Each end undoes one begin: after two begins and one end the depth is 1, so the hourglass
    // still shows.
    void endBusy(bool) override { --busyDepth; }
    void setStatusText(const QString &text) override { statusTexts.append(text); }
    // The marker shares the list with real texts, which keeps their order.
    void restoreHintText() override { statusTexts.append(QStringLiteral("<hint>")); }
    QString activityText() const override { return activity; }
    void setActivityText(const QString &text) override
    {
        activity = text;
        activityHistory.append(text);
    }
    void processEvents() override
    {
        // Counted before the real pump, whose handlers may call back in here.
        ++pumps;
        QCoreApplication::processEvents();
    }
    bool eventsTimerEnabled() const override { return timerEnabled; }
    void setEventsTimerEnabled(bool enabled) override { timerEnabled = enabled; }

    int busyDepth = 0;
    int busyStarts = 0;
    int pumps = 0;
    bool timerEnabled = true;
    QString activity;
    QStringList activityHistory;
    QStringList statusTexts;
};

} // namespace kvr::test
