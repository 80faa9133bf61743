#include "link/SerialPortScanner.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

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

} // namespace

SerialPortScanner::SerialPortScanner(std::function<QStringList()> extraPaths)
    : extraPaths_(std::move(extraPaths))
{
}

QList<PortEntry> SerialPortScanner::scan()
{
    QList<SystemPort> ports;
    const auto available = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : available)
        ports.append({info.portName(), info.systemLocation(),
                      info.hasVendorIdentifier() && info.vendorIdentifier() == FtdiVendor});
#ifdef Q_OS_WIN
    const bool windows = true;
#else
    const bool windows = false;
#endif
    return entriesFor(ports, extraPaths_ ? extraPaths_() : QStringList{}, windows,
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
