/*
 * Sends messages to the installed sink or, without one, as single lines to the standard error.
 */
#include "service/ServiceLog.h"

#include <QRegularExpression>

#include <cstdio>

namespace kvr {

namespace {
// Being local to the function, the sink is constructed on first use, whatever the order of static
// initialisation.
ServiceLog::Sink &sink()
{
    static ServiceLog::Sink s;
    return s;
}
} // namespace

QString ServiceLog::line(Priority priority, const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    QString flat = text;
    flat.replace(breaks, QStringLiteral(" "));
    // A warning "a\r\nb" becomes "<4>a b"; simplified() also trims and collapses other blanks.
    return QStringLiteral("<%1>").arg(int(priority)) + flat.simplified();
}

void ServiceLog::write(Priority priority, const QString &text)
{
    if (sink()) {
        sink()(priority, text);
        return;
    }
    const QByteArray bytes = line(priority, text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void ServiceLog::setSink(Sink s)
{
    sink() = std::move(s);
}

} // namespace kvr
