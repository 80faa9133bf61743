#include "link/SerialPortScanner.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

#ifndef Q_OS_WIN
#include <cstring>
#include <dirent.h>
#endif

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

constexpr quint16 FtdiVendor = 0x0403;

// n of "COMn" (any case), 0 when the name is not of that form.
int comNumber(const QString &name)
{
    static const QRegularExpression re(u"^COM(\\d{1,3})$"_s, QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// ttyUSBk is k + 1, so the first adapter is 1 as COM1 would be.
int ttyUsbNumber(const QString &name)
{
    static const QRegularExpression re(u"^ttyUSB(\\d{1,2})$"_s);
    const auto match = re.match(name);
    return match.hasMatch() ? match.captured(1).toInt() + 1 : 0;
}

PortEntry makeEntry(int number, const QString &name, const QString &location, bool extra)
{
    PortEntry e;
    e.number = number;
    e.name = name;
    e.location = location;
    if (comNumber(name) == number) {
        e.caption = u"COM&"_s + QString::number(number);
        e.hint = u"Sets communications port to use to COM"_s + QString::number(number);
    } else {
        // Extra paths may share a file name, so the menu shows them whole.
        e.caption = u"&"_s + (extra ? location : name);
        e.hint = u"Sets communications port to use to "_s + location;
    }
    return e;
}

QList<SerialPortScanner::SystemPort> listSystemPorts()
{
    QList<SerialPortScanner::SystemPort> ports;
    const auto available = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : available)
        ports.append({info.portName(), info.systemLocation(),
                      info.hasVendorIdentifier() && info.vendorIdentifier() == FtdiVendor,
                      info.hasVendorIdentifier()});
    return ports;
}

// The names of the ttyUSBk nodes in /dev, sorted: one directory read.
QStringList usbAdapterNodes()
{
    QStringList names;
#ifndef Q_OS_WIN
    if (DIR *dev = ::opendir("/dev")) {
        while (const dirent *entry = ::readdir(dev)) {
            if (std::strncmp(entry->d_name, "ttyUSB", 6) == 0)
                names.append(QString::fromLocal8Bit(entry->d_name));
        }
        ::closedir(dev);
    }
    names.sort();
#endif
    return names;
}

} // namespace

SerialPortScanner::SerialPortScanner(std::function<QStringList()> extraPaths, SystemSource source)
    : m_extraPaths(std::move(extraPaths)), m_source(std::move(source))
{
    if (!m_source.listPorts)
        m_source.listPorts = listSystemPorts;
    if (!m_source.adapterNodes)
        m_source.adapterNodes = usbAdapterNodes;
}

QList<SerialPortScanner::SystemPort> SerialPortScanner::systemPorts(bool windows)
{
    if (windows)
        return m_source.listPorts();
    // Listing the system's ports walks every tty in sysfs (some 20 ms of CPU,
    // 2 % of a core at one scan a second). Only USB adapters (ttyUSBk) are
    // offered here, so the list is taken again only when their device nodes
    // change, or while the system has not yet named the vendor of one.
    const QStringList nodes = m_source.adapterNodes();
    if (nodes.isEmpty()) {
        m_cachedNodes.clear();
        m_cachedPorts.clear();
        m_cacheComplete = false;
        return {};
    }
    if (m_cacheComplete && nodes == m_cachedNodes)
        return m_cachedPorts;
    m_cachedPorts = m_source.listPorts();
    m_cachedNodes = nodes;
    m_cacheComplete = std::all_of(m_cachedPorts.cbegin(), m_cachedPorts.cend(), [](const SystemPort &p) {
        return p.identified || !p.portName.startsWith(u"ttyUSB"_s);
    });
    return m_cachedPorts;
}

QList<PortEntry> SerialPortScanner::scan()
{
#ifdef Q_OS_WIN
    const bool windows = true;
#else
    const bool windows = false;
#endif
    return entriesFor(systemPorts(windows), m_extraPaths ? m_extraPaths() : QStringList{}, windows,
                      [](const QString &path) { return QFileInfo::exists(path); });
}

QList<PortEntry> SerialPortScanner::entriesFor(const QList<SystemPort> &systemPorts,
                                               const QStringList &extraPaths, bool windows,
                                               const std::function<bool(const QString &)> &exists)
{
    QList<PortEntry> entries;
    auto taken = [&entries](int number, const QString &location) {
        return std::any_of(entries.cbegin(), entries.cend(),
                           [&](const PortEntry &e) { return e.number == number || e.location == location; });
    };

    for (const SystemPort &port : systemPorts) {
        if (!port.ftdi)
            continue;
        const int number = windows ? comNumber(port.portName) : ttyUsbNumber(port.portName);
        const QString location = windows ? port.portName : port.systemLocation;
        // Elsewhere the numbers from 100 on belong to the extra paths.
        if (number <= 0 || number > (windows ? MaxNumber : FirstExtraNumber - 1) || taken(number, location))
            continue;
        entries.append(makeEntry(number, port.portName, location, false));
    }

    for (int i = 0; i < extraPaths.size(); ++i) {
        const QString path = extraPaths.at(i).trimmed();
        // A path that is not there now (a logger simulator not running, an
        // adapter unplugged) is not offered, so its return counts as a change.
        if (path.isEmpty() || !exists(path))
            continue;
        int number = windows ? comNumber(path) : 0;
        if (number == 0)
            number = FirstExtraNumber + i;
        if (number > MaxNumber || taken(number, path))
            continue;
        const QString name = windows && comNumber(path) ? path.toUpper() : QFileInfo(path).fileName();
        entries.append(makeEntry(number, name, path, true));
    }

    std::stable_sort(entries.begin(), entries.end(),
                     [](const PortEntry &a, const PortEntry &b) { return a.number < b.number; });
    return entries;
}

} // namespace kvr
