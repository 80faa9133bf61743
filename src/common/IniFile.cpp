#include "common/IniFile.h"

#include "common/Cp1252.h"

#include <QFile>
#include <QSaveFile>

#include <limits>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name inside "[...]", when the line is a section header.
std::optional<QStringView> sectionName(QStringView line)
{
    const QStringView text = line.trimmed();
    if (!text.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = text.indexOf(u']');
    if (close < 0)
        return std::nullopt; // "[abc" is no header; the line is kept as it is
    return text.mid(1, close - 1).trimmed();
}

struct KeyLine {
    QStringView key;
    QStringView value;
};

// "Key=Value" with blanks around both parts ignored. Comments (";..."),
// section headers and lines without "=" or without a key are not key lines.
std::optional<KeyLine> keyLine(QStringView line)
{
    const QStringView text = line.trimmed();
    if (text.isEmpty() || text.startsWith(u';') || text.startsWith(u'['))
        return std::nullopt;
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0)
        return std::nullopt;
    const QStringView key = text.left(equals).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return KeyLine{key, text.mid(equals + 1).trimmed()};
}

QString unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    QFile file(m_path);
    if (!file.exists())
        return; // created by the first write
    if (!file.open(QIODevice::ReadOnly)) {
        m_keepFile = true;
        return;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_keepFile = true;
        return;
    }
    const QString text = cp1252::decode(data);
    m_lines = text.split(u'\n');
    if (text.endsWith(u'\n'))
        m_lines.removeLast();
    for (QString &line : m_lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
}

IniFile::Position IniFile::find(const QString &section, const QString &key) const
{
    Position found;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        if (const auto name = sectionName(line)) {
            if (found.section >= 0)
                break; // end of our section
            if (sameName(*name, section)) {
                found.section = i;
                found.end = i + 1;
            }
            continue;
        }
        if (found.section < 0)
            continue;
        // A new key goes behind the last non-blank line, so the blank line
        // that separates sections stays in front of the next header.
        if (!QStringView(line).trimmed().isEmpty())
            found.end = i + 1;
        if (found.key < 0) {
            const auto k = keyLine(line);
            if (k && sameName(k->key, key))
                found.key = i; // the first of duplicate keys wins
        }
    }
    return found;
}

std::optional<QString> IniFile::rawValue(const QString &section, const QString &key) const
{
    const Position at = find(section, key);
    if (at.key < 0)
        return std::nullopt;
    return keyLine(m_lines.at(at.key))->value.toString();
}

bool IniFile::keyExists(const QString &section, const QString &key) const
{
    return find(section, key).key >= 0;
}

std::optional<int> IniFile::parseInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype firstDigit = i;
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    // Only a whole number counts: "12abc" or "0x00FF00" taken as 12 or 0
    // would silently give a column width or a colour nobody wrote.
    if (i == firstDigit || i != text.size())
        return std::nullopt;
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const std::optional<QString> raw = rawValue(section, key);
    if (!raw)
        return defaultValue;
    return parseInteger(unquoted(*raw)).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const std::optional<QString> raw = rawValue(section, key);
    return raw ? unquoted(*raw) : defaultValue;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? u"1"_s : u"0"_s);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    const Position at = find(section, key);
    if (at.key >= 0) {
        // Keep the file's own spelling of the key.
        const QString existing = keyLine(m_lines.at(at.key))->key.toString();
        m_lines[at.key] = existing + u'=' + clean;
    } else if (at.section >= 0) {
        m_lines.insert(at.end, key + u'=' + clean);
    } else {
        if (!m_lines.isEmpty() && !m_lines.constLast().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(u'[' + section + u']');
        m_lines.append(key + u'=' + clean);
    }
    store();
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    const Position at = find(section, key);
    if (at.key < 0)
        return;
    m_lines.removeAt(at.key);
    store();
}

IniFile::Batch::~Batch()
{
    if (--m_ini.m_batchDepth == 0 && m_ini.m_pending)
        m_ini.store();
}

void IniFile::store()
{
    if (m_keepFile)
        return;
    if (m_batchDepth > 0) {
        m_pending = true;
        return;
    }
    m_pending = false;
    QByteArray data;
    for (const QString &line : std::as_const(m_lines)) {
        data += cp1252::encode(line);
        data += "\r\n";
    }
    QSaveFile file(m_path);
    // Where no temporary file can be made beside it, write the file in place
    // rather than not at all.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return;
    }
    file.commit(); // a failure is not reported: the values stay in memory
}

} // namespace kvr
