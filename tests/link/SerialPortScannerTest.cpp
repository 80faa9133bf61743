#include "link/SerialPortScanner.h"

#include <gtest/gtest.h>

using namespace kvr;

namespace {

using Port = SerialPortScanner::SystemPort;

QList<int> numbers(const QList<PortEntry> &entries)
{
    QList<int> list;
    for (const PortEntry &e : entries)
        list.append(e.number);
    return list;
}

TEST(SerialPortScanner, WindowsOffersFtdiPortsByComNumber)
{
    const QList<Port> ports = {{QStringLiteral("COM10"), QStringLiteral("\\\\.\\COM10"), true},
                               {QStringLiteral("COM1"), QStringLiteral("\\\\.\\COM1"), false},
                               {QStringLiteral("COM3"), QStringLiteral("\\\\.\\COM3"), true}};
    const auto entries = SerialPortScanner::entriesFor(ports, {QStringLiteral("COM7")}, true,
                                                       [](const QString &) { return true; });
    EXPECT_EQ(numbers(entries), (QList<int>{3, 7, 10}));
    EXPECT_EQ(entries.at(0).caption, QStringLiteral("COM&3"));
    EXPECT_EQ(entries.at(0).name, QStringLiteral("COM3"));
    EXPECT_EQ(entries.at(0).location, QStringLiteral("COM3"));
    EXPECT_EQ(entries.at(0).hint, QStringLiteral("Sets communications port to use to COM3"));
}

TEST(SerialPortScanner, ElsewhereTtyUsbAndExtraPathsGetStableNumbers)
{
    const QList<Port> ports = {{QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1"), true},
                               {QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), false},
                               {QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), true},
                               {QStringLiteral("ttyACM0"), QStringLiteral("/dev/ttyACM0"), true}};
    const QStringList extra = {QStringLiteral("/tmp/sim/kvr1"), QStringLiteral("/tmp/missing"), QString(),
                               QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/tmp/other/kvr1")};
    const auto entries = SerialPortScanner::entriesFor(
        ports, extra, false, [](const QString &path) { return !path.contains(QStringLiteral("missing")); });
    // ttyUSBk is k + 1; the i-th extra path 100 + i; missing paths, empty
    // entries and ports already listed are left out.
    EXPECT_EQ(numbers(entries), (QList<int>{1, 2, 100, 104}));
    EXPECT_EQ(entries.at(0).location, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(entries.at(0).name, QStringLiteral("ttyUSB0"));
    EXPECT_EQ(entries.at(0).caption, QStringLiteral("&ttyUSB0"));
    EXPECT_EQ(entries.at(2).name, QStringLiteral("kvr1"));
    EXPECT_EQ(entries.at(2).caption, QStringLiteral("&/tmp/sim/kvr1"));
    EXPECT_EQ(entries.at(3).location, QStringLiteral("/tmp/other/kvr1"));
}

} // namespace
