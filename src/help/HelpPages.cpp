#include "help/HelpPages.h"

#include <QDir>
#include <QFile>

// The pages sit in a static library: without a reference to their
// initialiser the linker would drop them.
static void initHelpResources()
{
    Q_INIT_RESOURCE(kvrhelp);
}

namespace kvr {

namespace {
const QString &folder()
{
    static const QString path = [] {
        initHelpResources();
        return QStringLiteral(":/help/");
    }();
    return path;
}
} // namespace

bool HelpPages::exists(const QString &topic)
{
    // Topics are plain file names; anything with a path in it is not ours.
    if (topic.isEmpty() || topic.contains(QLatin1Char('/')) || topic.contains(QLatin1Char('\\')))
        return false;
    return QFile::exists(folder() + topic);
}

QUrl HelpPages::topicUrl(const QString &topic)
{
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    url.setPath(QStringLiteral("/help/") + (exists(topic) ? topic : Contents));
    return url;
}

QStringList HelpPages::topics()
{
    QStringList names = QDir(folder()).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    names.removeAll(Contents);
    names.prepend(Contents);
    return names;
}

QString HelpPages::pageText(const QString &topic)
{
    if (!exists(topic))
        return {};
    QFile file(folder() + topic);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace kvr
