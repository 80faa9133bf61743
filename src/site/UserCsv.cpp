#include "site/UserCsv.h"

#include "common/Cp1252.h"
#include "site/CodeText.h"

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// An integer field: optional blanks around an optional sign and decimal digits.
bool toInteger(QByteArrayView field, long long &value)
{
    const QByteArrayView t = field.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return false;
    bool ok = false;
    value = t.toLongLong(&ok, 10);
    return ok;
}

QString text(QByteArrayView bytes)
{
    return cp1252::decode(bytes.data(), bytes.size());
}

// The part of rest after its first comma (empty when there is none).
QByteArrayView afterSeparator(QByteArrayView rest)
{
    const qsizetype comma = rest.indexOf(',');
    return comma < 0 ? QByteArrayView() : rest.sliced(comma + 1);
}

// The field at the front of rest: up to its first comma, or all of it.
QByteArrayView fieldOf(QByteArrayView rest)
{
    const qsizetype comma = rest.indexOf(',');
    return comma < 0 ? rest : rest.first(comma);
}

QString trimLeading(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).unicode() <= 32)
        ++i;
    return s.mid(i);
}

// The name field of a line and what follows it. A quoted name ends at the
// next lone double quote (a doubled one inside stands for one quote); the
// text between that quote and the next comma is kept with the name, as
// files written before names were escaped expect.
QString readName(QByteArrayView &rest)
{
    if (rest.startsWith('"')) {
        const QByteArrayView quoted = rest.sliced(1);
        QByteArray inner;
        qsizetype i = 0;
        bool closed = false;
        for (; i < quoted.size(); ++i) {
            if (quoted[i] != '"') {
                inner.append(quoted[i]);
                continue;
            }
            if (i + 1 < quoted.size() && quoted[i + 1] == '"') {
                inner.append('"');
                ++i;
                continue;
            }
            closed = true;
            break;
        }
        if (!closed) {
            rest = QByteArrayView();
            return TrimText(text(inner));
        }
        rest = quoted.sliced(i + 1);
        return trimLeading(text(inner)) + text(fieldOf(rest));
    }
    const QString name = TrimText(text(fieldOf(rest)));
    return name;
}

} // namespace

QString CsvImport::warning() const
{
    switch (lastSkip) {
    case Skip::InvalidLocation:
        return u"There were some users with invalid locations specified."_s;
    case Skip::ShortCode:
        return u"The users with codes of less than 3 digits were not imported."_s;
    case Skip::None:
        break;
    }
    return {};
}

QByteArray UserCsv::header()
{
    QByteArray h = "No,Name,Code";
    for (int c = 1; c <= ControllerCount; ++c)
        h += QByteArray(",Cont") + QByteArray::number(c) + "Door1,Cont" + QByteArray::number(c) + "Door2";
    return h;
}

QByteArray UserCsv::nameField(const QString &name)
{
    QByteArray bytes = cp1252::encode(name);
    if (!bytes.contains(',') && !bytes.contains('"'))
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

QByteArray UserCsv::exportBytes(const SiteData &site)
{
    QByteArray out = header() + "\r\n";
    for (int slot = 0; slot < UserCount; ++slot) {
        const UserStruct &user = site.Users[size_t(slot)];
        out += QByteArray::number(slot);
        out += ',' + nameField(user.Name);
        out += ',' + cp1252::encode(CodeToText(user.Code));
        for (const uint8_t modes : user.OutputModes) {
            out += ',' + QByteArray::number(modes & 0x03);
            out += ',' + QByteArray::number((modes >> 2) & 0x03);
        }
        out += "\r\n";
    }
    return out;
}

CsvImport UserCsv::parse(QByteArrayView bytes)
{
    CsvImport result;
    // Lines end with CR LF, LF or CR.
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.append(bytes.sliced(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(bytes.sliced(start));

    if (lines.isEmpty() || lines.first() != QByteArrayView(header()))
        return result;
    result.headerOk = true;

    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QByteArrayView line = lines[n];
        if (line.isEmpty())
            continue;
        long long number = -1;
        if (!toInteger(fieldOf(line), number))
            number = -1;
        if (number < 0 || number >= UserCount) {
            ++result.skipped;
            result.lastSkip = CsvImport::Skip::InvalidLocation;
            continue;
        }
        QByteArrayView rest = afterSeparator(line);
        CsvUser user;
        user.slot = int(number);
        user.name = TrimText(readName(rest).left(NameSize));
        rest = afterSeparator(rest);
        const QString code = TrimText(text(fieldOf(rest)));
        if (code.size() == 1 || code.size() == 2) {
            ++result.skipped;
            result.lastSkip = CsvImport::Skip::ShortCode;
            continue;
        }
        // A character that is not a keypad key ends the code, without a word.
        (void)TextToCode(code, user.code);
        for (int c = 0; c < ControllerCount; ++c) {
            int door[2] = {0, 0};
            for (int &mode : door) {
                rest = afterSeparator(rest);
                long long value = 0;
                if (!toInteger(fieldOf(rest), value))
                    value = 0;
                mode = int(std::clamp<long long>(value, 0, 2));
            }
            user.modes[size_t(c)] = uint8_t(door[0] + 4 * door[1]);
        }
        result.users.append(user);
    }
    return result;
}

void UserCsv::apply(SiteData &site, const CsvImport &import, bool clearFirst)
{
    if (!import.headerOk)
        return;
    if (clearFirst) {
        for (UserStruct &user : site.Users) {
            user.Name.clear();
            user.Code = NoCode;
            user.OutputModes.fill(0);
        }
    }
    for (const CsvUser &read : import.users) {
        UserStruct &user = site.Users[size_t(read.slot)];
        user.Name = read.name;
        user.Code = read.code;
        user.OutputModes = read.modes;
    }
}

} // namespace kvr
