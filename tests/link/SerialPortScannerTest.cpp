/*
 * Checks which serial ports are offered, under which numbers, and when the system is asked to list
 * them. Two tests feed fixed lists to entriesFor, with the platform passed as a flag, so both
 * numbering schemes run on one machine. The last drives a single scanner through successive scans,
 * with its system queries replaced by lambdas.
 */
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
    // COM1 drops out for its false flag, and COM7 comes in through the extra names alone. Order
    // goes by value: sorted as text, COM10 would precede COM3.
    EXPECT_EQ(numbers(entries), (QList<int>{3, 7, 10}));
    EXPECT_EQ(entries.at(0).caption, QStringLiteral("COM&3"));
    EXPECT_EQ(entries.at(0).name, QStringLiteral("COM3"));
    EXPECT_EQ(entries.at(0).location, QStringLiteral("COM3"));
    EXPECT_EQ(entries.at(0).hint, QStringLiteral("Sets communications port to use to COM3"));
}

TEST(SerialPortScanner, ElsewhereTtyUsbAndExtraPathsGetStableNumbers)
{
    // ttyACM0 has the same true flag as the ttyUSB ports but is not expected back, so the flag
    // alone is not enough here.
    const QList<Port> ports = {{QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1"), true},
                               {QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), false},
                               {QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), true},
                               {QStringLiteral("ttyACM0"), QStringLiteral("/dev/ttyACM0"), true}};
    // Skipped entries still count towards the index: /tmp/other/kvr1 sits at index 4 and gets 104,
    // not 101, so a path that goes missing renumbers no other.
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
    // The name is just the last part of the path, which two extras share here; caption and
    // location keep the whole path.
    EXPECT_EQ(entries.at(2).name, QStringLiteral("kvr1"));
    EXPECT_EQ(entries.at(2).caption, QStringLiteral("&/tmp/sim/kvr1"));
    EXPECT_EQ(entries.at(3).location, QStringLiteral("/tmp/other/kvr1"));
}

#ifndef Q_OS_WIN
// Listing the system's ports is expensive and the timer scans every second:
// the list is taken again only when the USB adapters' nodes change, or while
// the system has not yet told the vendor of one.
TEST(SerialPortScanner, ListsTheSystemsPortsAgainOnlyWhenTheAdaptersChange)
{
    QStringList nodes;
    QList<Port> ports;
    int listings = 0;
    // Captured by reference, so each scan sees what the current step put into nodes and ports;
    // only the costly listing moves the counter.
    SerialPortScanner scanner({}, {[&] {
                                       ++listings;
                                       return ports;
                                   },
                                   [&] { return nodes; }});

    struct Step {
        const char *what;
        QStringList nodes;
        QList<Port> ports;
        bool listed;
        QList<int> offered;
    };
    const Port ftdi0{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), true};
    // The last false marks the vendor as not yet known. The next step has the same nodes, so this
    // mark is what forces the listing that brings in number 2.
    const Port unknown1{QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1"), false, false};
    const Port ftdi1{QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1"), true};
    const Step steps[] = {
        {"no adapter: nothing to list", {}, {}, false, {}},
        {"an adapter comes", {QStringLiteral("ttyUSB0")}, {ftdi0}, true, {1}},
        {"nothing changed", {QStringLiteral("ttyUSB0")}, {ftdi0}, false, {1}},
        {"a second one, its vendor not known yet",
         {QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1")},
         {ftdi0, unknown1},
         true,
         {1}},
        {"asked again until it is known",
         {QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1")},
         {ftdi0, ftdi1},
         true,
         {1, 2}},
        {"then kept", {QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1")}, {ftdi0, ftdi1}, false, {1, 2}},
        {"the first one goes", {QStringLiteral("ttyUSB1")}, {ftdi1}, true, {2}},
        {"all gone", {}, {}, false, {}},
    };
    // One scanner lives through the whole table, so each expectation builds on what the scan
    // before it left behind; the steps cannot be reordered freely.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        nodes = step.nodes;
        ports = step.ports;
        const int before = listings;
        EXPECT_EQ(numbers(scanner.scan()), step.offered);
        EXPECT_EQ(listings > before, step.listed);
    }
}
#endif

} // namespace
