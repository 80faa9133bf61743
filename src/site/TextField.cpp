/*
 * Turns text into fixed-width fields and back; decode relies on stored to drop the padding encode
 * adds.
 */
#include "site/TextField.h"

#include "common/Cp1252.h"

namespace kvr::textfield {

QByteArray encode(const QString &text, int size)
{
    QByteArray bytes = cp1252::encode(text).left(size);
    // A text that fills all size bytes gets no terminating zero, which stored accepts.
    bytes.append(size - bytes.size(), '\0');
    return bytes;
}

QByteArrayView stored(QByteArrayView field)
{
    const qsizetype end = field.indexOf('\0');
    return end < 0 ? field : field.first(end);
}

QString decode(QByteArrayView field)
{
    const QByteArrayView text = stored(field);
    return cp1252::decode(text.data(), text.size());
}

} // namespace kvr::textfield
