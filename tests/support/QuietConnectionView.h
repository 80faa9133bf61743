#pragma once
#include "link/ConnectionView.h"
#include "link/PortScanner.h"

#include <functional>
#include <utility>

namespace kvr::test {

// The main window's part in the connection with no window: nothing is
// shown, automatic checking is on, and each change to online or offline goes
// to `onOnlineChange` when one is given.
class QuietConnectionView : public ConnectionView {
public:
    explicit QuietConnectionView(std::function<void(bool online, const QString &series)> onOnlineChange = {})
        : m_onOnlineChange(std::move(onOnlineChange))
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
    void reportOnlineChange(bool online, const QString &series) override
    {
        if (m_onOnlineChange)
            m_onOnlineChange(online, series);
    }
    void storeComPort(int) override {}

private:
    std::function<void(bool, const QString &)> m_onOnlineChange;
};

} // namespace kvr::test
