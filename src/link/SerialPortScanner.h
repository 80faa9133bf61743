#pragma once
#include "link/PortScanner.h"

#include <QStringList>

#include <functional>

namespace kvr {

// The real port list: the FTDI adapters the system knows now (vendor 0x0403),
// then the extra device paths of the settings ([Ports] Extra), which is how
// pseudo-terminals and other ports the system does not list get in.
class SerialPortScanner : public PortScanner {
public:
    struct SystemPort {
        QString portName;       // "COM3", "ttyUSB0"
        QString systemLocation; // "\\\\.\\COM3", "/dev/ttyUSB0"
        bool ftdi = false;
        bool identified = true; // the system knew the vendor (it may not yet, just after a plug-in)
    };

    // Where the system's ports come from; tests put their own in place.
    struct SystemSource {
        std::function<QList<SystemPort>()> listPorts; // every serial port the system knows
        std::function<QStringList()> adapterNodes;    // the USB adapters' device nodes (not on Windows)
    };

    // extraPaths is asked on every scan, so a changed setting counts at once.
    explicit SerialPortScanner(std::function<QStringList()> extraPaths = {}, SystemSource source = {});

    QList<PortEntry> scan() override;

    // The rules on their own, for any platform: which system ports are
    // offered and under which number, plus the extra paths that exist.
    static QList<PortEntry> entriesFor(const QList<SystemPort> &systemPorts, const QStringList &extraPaths,
                                       bool windows, const std::function<bool(const QString &)> &exists);

    static constexpr int FirstExtraNumber = 100;
    static constexpr int MaxNumber = 255;

private:
    QList<SystemPort> systemPorts(bool windows);

    std::function<QStringList()> m_extraPaths;
    SystemSource m_source;
    // The last list, kept while the adapters' nodes stay the same.
    QStringList m_cachedNodes;
    QList<SystemPort> m_cachedPorts;
    bool m_cacheComplete = false;
};

} // namespace kvr
