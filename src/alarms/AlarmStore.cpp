/*
 * Keeps the alarms in memory by replaying a file of checksummed, tab-separated lines. Each public
 * change first checks the state in memory, then goes through append, which writes and syncs one
 * line and has refresh read it back, so apply is the one place where a stored alarm is altered.
 * m_readBytes marks how far the file has been applied and sits just after a line end. load starts
 * over from nothing, while refresh goes on from that mark.
 */
#include "alarms/AlarmStore.h"

#include "common/FileOps.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// Keeps tabs and line breaks out of a field, since they separate fields and lines. The backslash
// is doubled so that unescaped can tell it apart: a remark with "a" and "b" on two lines is
// written as a\nb on one.
QString escaped(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (QChar c : field) {
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u'\t')
            out += u"\\t"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else
            out += c;
    }
    return out;
}

QString unescaped(QStringView field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept; otherwise the character
        // after it is taken, and an unknown one stands for itself.
        if (field[i] != u'\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const QChar n = field[++i];
        out += n == u't' ? u'\t' : n == u'n' ? u'\n' : n == u'r' ? u'\r' : n;
    }
    return out;
}

QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(Qt::ISODateWithMs) : QString();
}

QDateTime timeOf(const QString &text)
{
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs);
}

QString mailText(AlarmMail mail)
{
    switch (mail) {
    case AlarmMail::Claimed:
        return u"Claimed"_s;
    case AlarmMail::Sent:
        return u"Sent"_s;
    case AlarmMail::Failed:
        return u"Failed"_s;
    case AlarmMail::None:
        break;
    }
    return u"None"_s;
}

AlarmMail mailOf(const QString &text)
{
    if (text == u"Claimed"_s)
        return AlarmMail::Claimed;
    if (text == u"Sent"_s)
        return AlarmMail::Sent;
    if (text == u"Failed"_s)
        return AlarmMail::Failed;
    return AlarmMail::None;
}

} // namespace

AlarmStore::AlarmStore(std::function<QString()> folder, FileOps &ops)
    : m_folder(std::move(folder)), m_ops(ops)
{
}

QString AlarmStore::path() const
{
    return QDir(m_folder()).filePath(fileName());
}

// The check covers the UTF-8 bytes before the last tab. Padding it to four hex digits (2f becomes
// 002f) gives the line the fixed tail that decodeLine relies on.
QByteArray AlarmStore::encodeLine(const QStringList &fields)
{
    QStringList parts;
    for (const QString &f : fields)
        parts << escaped(f);
    QByteArray line = parts.join(u'\t').toUtf8();
    const quint16 check = qChecksum(line);
    line += '\t' + QByteArray::number(check, 16).rightJustified(4, '0') + '\n';
    return line;
}

std::optional<QStringList> AlarmStore::decodeLine(QByteArrayView line)
{
    const qsizetype tab = line.lastIndexOf('\t');
    // The tail must be the tab plus four digits, five bytes in all, so a line cut within its check
    // is turned down here.
    if (tab < 0 || line.size() - tab != 5)
        return std::nullopt;
    bool ok = false;
    const uint check = line.sliced(tab + 1).toByteArray().toUInt(&ok, 16);
    const QByteArrayView body = line.first(tab);
    if (!ok || check != qChecksum(body))
        return std::nullopt;
    const QString text = QString::fromUtf8(body);
    QStringList fields;
    // Splitting comes before unescaping: a raw tab is a separator here, while one inside a field
    // is still escaped.
    for (QStringView f : QStringView(text).split(u'\t'))
        fields << unescaped(f);
    return fields;
}

bool AlarmStore::load()
{
    m_alarms.clear();
    m_byKey.clear();
    m_byId.clear();
    m_nextId = 1;
    m_readBytes = 0;
    const QString p = path();
    QByteArray bytes;
    if (!m_ops.readAll(p, bytes))
        return !m_ops.exists(p);
    // A line a power cut tore off would glue itself to the next append.
    const qsizetype end = bytes.lastIndexOf('\n') + 1;
    if (end < bytes.size() && !m_ops.truncate(p, end))
        return false;
    applyBytes(QByteArrayView(bytes).first(end));
    m_readBytes = end;
    return true;
}

bool AlarmStore::refresh()
{
    const QString p = path();
    // No file yet reads as an empty one: nothing new.
    const qint64 size = std::max<qint64>(m_ops.size(p), 0);
    if (size == m_readBytes)
        return false;
    // Appending and cutting off a torn tail leave the bytes up to m_readBytes alone, so a shorter
    // file is a different one and is replayed from the start.
    if (size < m_readBytes) {
        load();
        return true;
    }
    QByteArray bytes;
    if (!m_ops.readAll(p, bytes) || bytes.size() < m_readBytes)
        return false;
    // Only whole lines: the other program may be writing the next one now.
    const qsizetype end = bytes.lastIndexOf('\n') + 1;
    if (end <= m_readBytes)
        return false;
    // With 100 bytes applied and a file of 130 whose last line break is at 119, end is 120: bytes
    // 100 to 119 are applied and the last 10 wait for a later call.
    applyBytes(QByteArrayView(bytes).sliced(m_readBytes, end - m_readBytes));
    m_readBytes = end;
    return true;
}

void AlarmStore::applyBytes(QByteArrayView bytes)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0)
            nl = bytes.size();
        if (const auto fields = decodeLine(bytes.sliced(start, nl - start)))
            apply(*fields);
        start = nl + 1;
    }
}

// Replays one decoded line: A raises, K acknowledges, C clears, M sets the mail state. The same
// line applied twice in a row changes nothing, so append can apply a line in memory that a later
// refresh may read again.
void AlarmStore::apply(const QStringList &f)
{
    if (f.size() < 2)
        return;
    bool idOk = false;
    const qint64 id = f[1].toLongLong(&idOk);
    if (!idOk || id <= 0)
        return;
    const QString &type = f[0];
    if (type == u"A"_s && f.size() >= 9) {
        const auto kind = alarmKindFromKey(f[3]);
        // Both indexes must agree with m_alarms, so a line that repeats a key or an id is dropped
        // and the first one counts.
        if (!kind || m_byKey.contains(f[2]) || m_byId.contains(id))
            return;
        Alarm a;
        a.Id = id;
        a.Key = f[2];
        a.Kind = *kind;
        a.RaisedAt = timeOf(f[4]);
        a.EventAt = timeOf(f[5]);
        a.Controller = f[6].toInt();
        a.Door = f[7].toInt();
        a.Text = f[8];
        m_byKey.insert(a.Key, id);
        m_byId.insert(id, m_alarms.size());
        m_alarms.push_back(std::move(a));
        // Ids may have gaps: after 1, 2 and 5 the next is 6.
        m_nextId = std::max(m_nextId, id + 1);
        return;
    }
    Alarm *a = findMutable(id);
    if (!a)
        return;
    if (type == u"K"_s && f.size() >= 5) {
        if (a->Acknowledged)
            return; // the first acknowledgement counts
        a->Acknowledged = true;
        a->AckOperator = f[2];
        a->AckAt = timeOf(f[3]);
        a->Remark = f[4];
    } else if (type == u"C"_s) {
        a->Cleared = true;
    } else if (type == u"M"_s && f.size() >= 3) {
        a->Mail = mailOf(f[2]);
        a->MailError = f.size() >= 4 ? f[3] : QString();
    }
}

// m_byId holds positions, which stay right between loads because alarms are only added at the end.
// The pointer itself may dangle after the next push_back, so it must not be kept across a change
// or a refresh.
Alarm *AlarmStore::findMutable(qint64 id)
{
    const auto it = m_byId.constFind(id);
    return it == m_byId.cend() ? nullptr : &m_alarms[*it];
}

const Alarm *AlarmStore::find(qint64 id) const
{
    const auto it = m_byId.constFind(id);
    return it == m_byId.cend() ? nullptr : &m_alarms[*it];
}

// Searches from the end of the file order; an acknowledged alarm still counts as open until it is
// cleared.
const Alarm *AlarmStore::openAlarm(AlarmKind kind) const
{
    for (auto it = m_alarms.rbegin(); it != m_alarms.rend(); ++it)
        if (it->Kind == kind && !it->Cleared)
            return &*it;
    return nullptr;
}

int AlarmStore::unacknowledgedCount() const
{
    return int(
        std::count_if(m_alarms.begin(), m_alarms.end(), [](const Alarm &a) { return !a.Acknowledged; }));
}

bool AlarmStore::append(const QStringList &fields)
{
    refresh();
    const QString folder = m_folder();
    const QString p = path();
    bool created = false;
    // A new file also needs its folder synced, or its directory entry could be lost in a power
    // cut.
    const bool ok = m_ops.append(p, encodeLine(fields), &created) && m_ops.syncFile(p) &&
                    (!created || m_ops.syncFolder(folder));
    // Read back from the file, so what the other program appended meanwhile
    // comes in too; held in memory alone when the file would not take it.
    if (!ok || !refresh())
        apply(fields);
    return ok;
}

// A known key gives false and leaves alarm.Id alone; a failed write gives false too, but with the
// Id set and the alarm in memory.
bool AlarmStore::raise(Alarm &alarm)
{
    refresh();
    if (m_byKey.contains(alarm.Key))
        return false;
    alarm.Id = m_nextId;
    return append({u"A"_s, QString::number(alarm.Id), alarm.Key, alarmKindKey(alarm.Kind),
                   timeText(alarm.RaisedAt.toUTC()), timeText(alarm.EventAt),
                   QString::number(alarm.Controller), QString::number(alarm.Door), alarm.Text});
}

bool AlarmStore::acknowledge(qint64 id, const QString &operatorName, const QDateTime &at,
                             const QString &remark)
{
    refresh();
    const Alarm *a = find(id);
    if (!a || a->Acknowledged)
        return false;
    return append({u"K"_s, QString::number(id), operatorName, timeText(at.toUTC()), remark});
}

// The time goes into the file only, as apply just sets the flag.
bool AlarmStore::clear(qint64 id, const QDateTime &at)
{
    const Alarm *a = find(id);
    if (!a || a->Cleared)
        return false;
    return append({u"C"_s, QString::number(id), timeText(at.toUTC())});
}

bool AlarmStore::setMail(qint64 id, AlarmMail mail, const QString &error)
{
    if (!find(id))
        return false;
    return append({u"M"_s, QString::number(id), mailText(mail), error});
}

} // namespace kvr
