#pragma once
#include "common/MainShell.h"

namespace kvr {

// The shell of a program without a window: the busy state is a counter, the
// status texts go nowhere (progress of every block would flood the log), and
// a wait lets the event loop run.
class HeadlessShell final : public MainShell {
public:
    bool hourglassShown() const override { return m_busy > 0; }
    void beginBusy() override { ++m_busy; }
    void endBusy(bool) override
    {
        if (m_busy > 0)
            --m_busy;
    }
    void setStatusText(const QString &) override {}
    void restoreHintText() override {}
    QString activityText() const override { return m_activity; }
    void setActivityText(const QString &text) override { m_activity = text; }
    void processEvents() override;
    bool eventsTimerEnabled() const override { return m_timerEnabled; }
    void setEventsTimerEnabled(bool enabled) override { m_timerEnabled = enabled; }

private:
    int m_busy = 0;
    QString m_activity;
    bool m_timerEnabled = true;
};

} // namespace kvr
