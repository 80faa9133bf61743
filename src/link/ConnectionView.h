#pragma once
#include "link/PortScanner.h"

#include <QList>
#include <QString>

namespace kvr {

// What the connection logic needs from the main window: the status-bar
// panels, the port menus and the items that need the logger. The main window
// implements it; the logic never touches a widget.
class ConnectionView {
public:
    virtual ~ConnectionView() = default;

    // Panel 1: "ONLINE" or "OFFLINE"; panel 2: the port's name.
    virtual void setConnectionText(const QString &text) = 0;
    virtual void setPortText(const QString &text) = 0;
    virtual void repaintStatusBar() = 0;

    // Rebuild the "Com &Port" submenu and the port popup menu: one radio item
    // per entry in this order, tagged with its number, and the item of
    // checkedNumber checked (0: none).
    virtual void rebuildPortMenus(const QList<PortEntry> &entries, int checkedNumber) = 0;
    // Check the items tagged number in both menus without running their click
    // handlers.
    virtual void checkPortMenuItem(int number) = 0;
    virtual void setPortMenuEnabled(bool enabled) = 0;

    // "&Get from KVR1" and "&Send to KVR1" of Settings and of Users, the time
    // transfer item, and in an open controllers window the upload and
    // reprogram buttons and items (enabled for a selected controller whose
    // type is not none; both buttons off without a selection).
    virtual void setLoggerItemsEnabled(bool online) = 0;
    // "&Get New Events" item and button.
    virtual void setGetNewEventsEnabled(bool enabled) = 0;
    // "&Automatically Check for New Events" is checked.
    virtual bool autoCheckEnabled() const = 0;

    // The logger came online (with its series, as it names itself) or went
    // offline; called once per change, in the order they happened. Whoever
    // wires the program logs it as a software event.
    virtual void reportOnlineChange(bool online, const QString &loggerSeries) = 0;
    // Main/ComPort in the settings file.
    virtual void storeComPort(int number) = 0;
};

} // namespace kvr
