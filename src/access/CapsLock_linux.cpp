// Linux: the keyboard LEDs are exposed in sysfs, one directory per LED named
// like "input3::capslock". The LED follows the lock state of its keyboard.
#include "access/CapsLock.h"

#if defined(__linux__)
#include <QDir>
#include <QFile>

namespace kvr {

std::optional<bool> capsLockOn()
{
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names =
        leds.entryList({QStringLiteral("*capslock*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    std::optional<bool> result;
    for (const QString &name : names) {
        QFile file(leds.filePath(name + QStringLiteral("/brightness")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const int value = QString::fromLatin1(file.readAll()).trimmed().toInt(&ok);
        if (!ok)
            continue;
        // Several keyboards: any of them lit counts.
        result = result.value_or(false) || value != 0;
    }
    return result;
}

} // namespace kvr
#endif
