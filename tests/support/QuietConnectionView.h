#pragma once
#include "events/EventStruct.h"
#include "link/ConnectionView.h"
#include "link/PortScanner.h"

#include <functional>
#include <utility>

namespace kvr::test {

// The main window's part in the connection with no window: nothing is
// shown, automatic checking is on, and the software events (Online,
// Offline, ...) go to `onSoftwareEvent` when one is given.
class QuietConnectionView : public ConnectionView {
public:
    explicit QuietConnectionView(std::function<void(const EventStruct &)> onSoftwareEvent = {})
        : m_onSoftwareEvent(std::move(onSoftwareEvent))
    {
    }
    void setConnectionText(const QString &) override {}
    void setPortText(const QString &) override {}
    void repaintStatusBar() override {}
    void rebuildPortMenus(const QList<PortEntry> &, int) override {}
    void checkPortMenuItem(int) override {}
    void setPortMenuEnabled(bool) override {}
    void setLoggerItemsEnabled(bool) override {}
    void setGetNewEventsEnabled(bool) override {}
    bool autoCheckEnabled() const override { return true; }
    void logSoftwareEvent(const EventStruct &event) override
    {
        if (m_onSoftwareEvent)
            m_onSoftwareEvent(event);
    }
    void storeComPort(int) override {}

private:
    std::function<void(const EventStruct &)> m_onSoftwareEvent;
};

} // namespace kvr::test
