#pragma once
#include <QByteArray>
#include <QString>

namespace kvr::cp1252 {

// The site's files and the logger carry 8-bit Windows-1252 text. Our own
// table, so the result never depends on the machine's locale.
QByteArray encode(const QString &text); // '?' for what cannot be encoded
QString decode(const QByteArray &bytes);
QString decode(const char *bytes, qsizetype size);
char encodeChar(QChar c); // '?' when not encodable
QChar decodeChar(unsigned char byte);

} // namespace kvr::cp1252
