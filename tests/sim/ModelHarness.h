#pragma once
// A logger model on a pinned clock, spoken to frame by frame.
#include "FrameParser.h"
#include "Kvr1Device.h"

#include <QByteArray>
#include <QDateTime>

namespace kvr::sim::test {

inline DeviceConfig quietConfig()
{
    DeviceConfig c;
    c.clockAtStart = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    c.logPowerUp = false;
    c.operationScale = 0;
    return c;
}

struct Model {
    explicit Model(const DeviceConfig &config = quietConfig()) : device(config) {}

    // Everything the logger answers to one frame.
    QByteArray send(quint8 code, const QByteArray &payload = {})
    {
        device.receive(FrameParser::build(code, payload), now);
        return drain();
    }
    QByteArray raw(QByteArrayView bytes)
    {
        device.receive(bytes, now);
        return drain();
    }
    QByteArray drain()
    {
        QByteArray all;
        for (const OutputChunk &c : device.takeOutput())
            all += c.bytes;
        return all;
    }
    // The data reply of a transaction, after "R", digit, letter and the acknowledgement.
    QByteArray data(quint8 code, const QByteArray &payload = {})
    {
        const QByteArray all = send(code, payload);
        return all.startsWith(QByteArrayLiteral("R3bG")) ? all.mid(4) : QByteArray();
    }
    bool storeRaw(QByteArray record) { return device.logEvent(record, now); }

    Kvr1Device device;
    qint64 now = 0;
};

inline quint16 sum16(QByteArrayView bytes)
{
    quint16 s = 0;
    for (char c : bytes)
        s = quint16(s + quint8(c));
    return s;
}

inline QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

} // namespace kvr::sim::test
