#pragma once
#include "link/ConnectionView.h"

#include <functional>

namespace kvr {

// The connection's view in the unattended collector: no status bar and no
// menus; a change of ONLINE/OFFLINE or of the port is one log line, and
// the online change is handed on to be filed as a software event.
class LogConnectionView final : public ConnectionView {
public:
    using OnlineChanged = std::function<void(bool online, const QString &series)>;
    explicit LogConnectionView(OnlineChanged onlineChanged) : m_onlineChanged(std::move(onlineChanged)) {}

    void setConnectionText(const QString &text) override;
    void setPortText(const QString &text) override;
    void repaintStatusBar() override {}
    void rebuildPortMenus(const QList<PortEntry> &, int) override {}
    void checkPortMenuItem(int) override {}
    void setPortMenuEnabled(bool) override {}
    void setLoggerItemsEnabled(bool) override {}
    void setGetNewEventsEnabled(bool) override {}
    // The collector always collects, at the interval of the settings.
    bool autoCheckEnabled() const override { return true; }
    void reportOnlineChange(bool online, const QString &loggerSeries) override;
    // The window's setting: the collector finds the logger where it is each
    // time it takes the line, and leaves the window's choice alone.
    void storeComPort(int) override {}

private:
    OnlineChanged m_onlineChanged;
    QString m_connection;
    QString m_port;
};

} // namespace kvr
