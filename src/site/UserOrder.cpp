#include "site/UserOrder.h"

namespace kvr {

namespace {
int sign(int v)
{
    return (v > 0) - (v < 0);
}
} // namespace

int UserOrder::codeRank(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u == u'*')
        return 10;
    if (u == u'#')
        return 11;
    return 12 + u; // never in a stored code; keeps the order total
}

int UserOrder::compareSlots(int a, int b, bool descending)
{
    return descending ? b - a : a - b;
}

int UserOrder::compareCodes(const QString &a, const QString &b, bool descending)
{
    // No code stays at the end whichever way the column is sorted.
    if (a.isEmpty() || b.isEmpty())
        return int(a.isEmpty()) - int(b.isEmpty());
    int result = sign(int(a.size()) - int(b.size()));
    for (qsizetype i = 0; result == 0 && i < a.size(); ++i)
        result = sign(codeRank(a.at(i)) - codeRank(b.at(i)));
    return descending ? -result : result;
}

int UserOrder::compareTexts(const QString &a, const QString &b, bool descending)
{
    if (a.isEmpty() || b.isEmpty())
        return int(a.isEmpty()) - int(b.isEmpty());
    const int result = sign(QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded()));
    return descending ? -result : result;
}

} // namespace kvr
