#pragma once
#include <QString>

namespace kvr {

// What the subsystems' logic needs from the main window, without knowing
// widgets: the busy state, the status-bar texts and the event timer. The
// main window implements it; tests use a recording fake.
class MainShell {
public:
    virtual ~MainShell() = default;

    // Busy state: hourglass, toolbar disabled, top-level menus disabled with
    // their states remembered. hourglassShown() lets nested operations leave an
    // outer busy state alone.
    virtual bool hourglassShown() const = 0;
    virtual void beginBusy() = 0;
    // restoreDefaultCursor: operations that manage the busy state themselves
    // put back the normal cursor rather than the remembered one.
    virtual void endBusy(bool restoreDefaultCursor = false) = 0;

    // Status-bar panel 0: progress texts, and the current hint put back after.
    virtual void setStatusText(const QString &text) = 0;
    virtual void restoreHintText() = 0;

    // Status-bar panel 3: the activity counter text (0..39).
    virtual QString activityText() const = 0;
    virtual void setActivityText(const QString &text) = 0;

    // Let the window handle pending messages during a wait.
    virtual void processEvents() = 0;

    virtual bool eventsTimerEnabled() const = 0;
    virtual void setEventsTimerEnabled(bool enabled) = 0;
};

} // namespace kvr
