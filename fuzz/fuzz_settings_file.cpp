// KVR.INI as any bytes: every key the program reads at start, then a few
// writes. Whatever the file held, a value written reads back as written,
// from memory and from the rewritten file, and no other key appears.
#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace kvr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kvr-fuzz-ini-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("KVR.INI"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    IniFile ini(path);
    AppState state;
    AppSettings settings(ini, state);
    MainWindowSettings window;
    settings.readAtCreate(window);
    (void)settings.readWindowState(0);
    settings.readAtActivate();
    (void)settings.extraPorts();
    (void)settings.maintenanceWords();

    const int number = size > 0 ? int(data[0]) * 7 - 100 : 5;
    const QString text = QStringLiteral("a;b\\c =[x]");
    ini.writeInteger(QStringLiteral("Fuzz"), QStringLiteral("Number"), number);
    ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("Text"), text);
    if (ini.readInteger(QStringLiteral("Fuzz"), QStringLiteral("Number"), -1000) != number ||
        ini.readString(QStringLiteral("Fuzz"), QStringLiteral("Text"), {}) != text)
        __builtin_trap();

    // A file that could be read was rewritten with the values in it.
    IniFile reread(path);
    if (reread.keyExists(QStringLiteral("Fuzz"), QStringLiteral("Number")) &&
        (reread.readInteger(QStringLiteral("Fuzz"), QStringLiteral("Number"), -1000) != number ||
         reread.readString(QStringLiteral("Fuzz"), QStringLiteral("Text"), {}) != text))
        __builtin_trap();
    if (reread.keyExists(QStringLiteral("Fuzz"), QStringLiteral("Other")))
        __builtin_trap();
    return 0;
}
