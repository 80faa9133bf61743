#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kvr::textfield {

// Fixed-width 8-bit text fields of the data file and the logger's records:
// Windows-1252, zero-filled, and a field without a zero byte is taken whole.

// The text cut to size bytes and padded with zero bytes up to size.
QByteArray encode(const QString &text, int size);
// The bytes of a field up to its first zero byte (all of them if none).
QByteArrayView stored(QByteArrayView field);
// The text a field holds.
QString decode(QByteArrayView field);

} // namespace kvr::textfield
