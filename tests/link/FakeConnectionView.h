/*
 * Test doubles for the two things the connection logic talks to: the view it reports to and the
 * scanner it asks for ports. Calls on the view overwrite a field, raise a counter or append to a
 * list, so a test can check the last value, the number of calls or their order. The scanner
 * returns whatever entries the test has put in.
 */
#pragma once
#include "link/ConnectionView.h"
#include "link/PortScanner.h"

namespace kvr::test {

// Records what the connection logic showed.
class FakeConnectionView : public ConnectionView {
public:
    void setConnectionText(const QString &text) override { connectionText = text; }
    void setPortText(const QString &text) override { portText = text; }
    void repaintStatusBar() override { ++repaints; }
    // Sets the check mark too, as checkPortMenuItem does. Only the rebuilds counter tells a full
    // rebuild from a moved mark.
    void rebuildPortMenus(const QList<PortEntry> &entries, int checked) override
    {
        menuEntries = entries;
        checkedNumber = checked;
        ++rebuilds;
    }
    void checkPortMenuItem(int number) override { checkedNumber = number; }
    void setPortMenuEnabled(bool enabled) override { portMenuEnabled = enabled; }
    void setLoggerItemsEnabled(bool online) override { loggerItemsEnabled = online; }
    void setGetNewEventsEnabled(bool enabled) override { getNewEventsEnabled = enabled; }
    // An input rather than a record: the test sets autoCheck to choose the answer.
    bool autoCheckEnabled() const override { return autoCheck; }
    void reportOnlineChange(bool online, const QString &series) override { changes.append({online, series}); }
    void storeComPort(int number) override { storedPorts.append(number); }

    // Gives the online changes in call order without their series, for tests that care only about
    // the sequence.
    QStringList actions() const
    {
        QStringList list;
        for (const OnlineChange &c : changes)
            list.append(c.online ? QStringLiteral("Online") : QStringLiteral("Offline"));
        return list;
    }

    QString connectionText;
    QString portText;
    int repaints = 0;
    QList<PortEntry> menuEntries;
    int checkedNumber = 0;
    int rebuilds = 0;
    bool portMenuEnabled = true;
    bool loggerItemsEnabled = false;
    bool getNewEventsEnabled = false;
    bool autoCheck = true;
    struct OnlineChange {
        bool online;
        QString series;
    };
    QList<OnlineChange> changes;
    QList<int> storedPorts;
};

class FakePortScanner : public PortScanner {
public:
    // Returns a copy, so a test can change entries between two scans to act out a port that
    // appears or goes.
    QList<PortEntry> scan() override
    {
        ++scans;
        return entries;
    }
    static PortEntry entry(int number, const QString &location)
    {
        PortEntry e;
        e.number = number;
        e.name = QStringLiteral("port%1").arg(number);
        e.location = location;
        return e;
    }
    QList<PortEntry> entries;
    int scans = 0;
};

} // namespace kvr::test
