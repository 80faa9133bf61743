#pragma once
#include <QList>
#include <QString>

namespace kvr {

// One serial port the operator may choose. The number is the port's tag in
// the menus and the value stored as Main/ComPort: on Windows the n of COMn;
// elsewhere ttyUSBk is k + 1 and the k-th extra path is 100 + k.
struct PortEntry {
    int number = 0;
    QString name;     // short name for the status bar and messages ("COM3", "ttyUSB0", "kvr1")
    QString location; // what the serial port opens ("COM3", "/dev/ttyUSB0", "/tmp/kvr1")
    QString caption;  // menu caption with its accelerator
    QString hint;     // status-bar hint of the menu item

    friend bool operator==(const PortEntry &, const PortEntry &) = default;
};

// Lists the ports that may lead to a logger, sorted by number. A seam so the
// connection logic can be tested without adapters.
class PortScanner {
public:
    virtual ~PortScanner() = default;
    virtual QList<PortEntry> scan() = 0;
};

} // namespace kvr
