/*
 * Loads and saves the whole site as one binary stream: a header byte, users, name history,
 * controllers, an operator count and the operators. Each record type has a read and a write
 * function that must agree on offsets and on when they change the Scrambler. One Scrambler runs
 * through the entire pass, so records have to be handled in file order. Loading starts from
 * defaults and overwrites them record by record, so a file that ends early still yields what came
 * before its end.
 */
#include "site/SiteDataFile.h"

#include "common/BuildConfig.h"
#include "common/Cp1252.h"
#include "common/FileOps.h"
#include "site/Scrambler.h"
#include "site/TextField.h"

#include <QBuffer>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// Operator names and passwords carry a one-byte length.
constexpr qsizetype MaxOperatorText = 255;

// Reads exact record sizes; the first short read sticks, so the caller can
// stop where the file ends.
class Reader {
public:
    explicit Reader(QIODevice &in) : m_in(in) {}

    // Once a read has come up short, m_ok stays false and the device is not touched again. Callers
    // can therefore chain reads and test the outcome once.
    bool read(char *data, qint64 size)
    {
        m_ok = m_ok && m_in.read(data, size) == size;
        return m_ok;
    }
    template <size_t N> bool readRecord(std::array<char, N> &rec) { return read(rec.data(), qint64(N)); }
    bool readBytes(QByteArray &bytes, qint64 size)
    {
        bytes.resize(size);
        return read(bytes.data(), size);
    }
    bool ok() const { return m_ok; }

private:
    QIODevice &m_in;
    bool m_ok = true;
};

// One fixed-size record as read from the file.
template <size_t N> using Record = std::array<char, N>;
using UserRecord = Record<SiteDataFile::UserRecordSize>;
using HistoryRecord = Record<SiteDataFile::HistoryRecordSize>;
using ControllerRecord = Record<SiteDataFile::ControllerRecordSize>;

// The cast keeps bytes from 0x80 up positive where char is signed: 0xFF becomes 255, not -1.
template <size_t N> uint8_t byteAt(const Record<N> &b, int i)
{
    return static_cast<uint8_t>(b[size_t(i)]);
}

template <size_t N> uint16_t u16At(const Record<N> &b, int i)
{
    return qFromLittleEndian<quint16>(b.data() + i);
}

template <size_t N> uint32_t u32At(const Record<N> &b, int i)
{
    return qFromLittleEndian<quint32>(b.data() + i);
}

template <size_t N> QByteArrayView fieldAt(const Record<N> &b, int i, int size)
{
    return QByteArrayView(b.data() + i, size);
}

void appendU16(QByteArray &out, uint16_t v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    out.append(b, 2);
}

void appendU32(QByteArray &out, uint32_t v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

// The destination's size sets the number of bytes copied: 8 for the output modes, 43 for the
// settings. The record must hold that many from offset on.
template <size_t N, size_t M> void copyBytes(std::array<uint8_t, N> &to, const Record<M> &from, int offset)
{
    for (size_t i = 0; i < N; ++i)
        to[i] = byteAt(from, offset + int(i));
}

template <size_t N> void appendBytes(QByteArray &out, const std::array<uint8_t, N> &bytes)
{
    out.append(reinterpret_cast<const char *>(bytes.data()), qsizetype(N));
}

bool readUser(Reader &r, Scrambler &sc, UserStruct &user)
{
    UserRecord rec;
    if (!r.readRecord(rec))
        return false;
    const QByteArrayView nameField = fieldAt(rec, 0, NameSize);
    user.Name = textfield::decode(nameField);
    // The fold must come before the code is unscrambled, as in writeUser. It takes the field's
    // stored bytes rather than the decoded name, so it works on what the file holds.
    sc.addUserName(textfield::stored(nameField));
    for (int i = 0; i < 5; ++i)
        user.Code[i] = sc.unscramble(byteAt(rec, 32 + i), i);
    copyBytes(user.OutputModes, rec, 37);
    user.NameValidFrom = u32At(rec, 45);
    return true;
}

void writeUser(QByteArray &out, Scrambler &sc, const UserStruct &user)
{
    const QByteArray name = textfield::encode(user.Name, NameSize);
    // The shift follows what a reader will see: the bytes up to the first zero.
    sc.addUserName(textfield::stored(name));
    out.append(name);
    for (int i = 0; i < 5; ++i)
        out.append(char(sc.scramble(user.Code[i], i)));
    appendBytes(out, user.OutputModes);
    appendU32(out, user.NameValidFrom);
}

// History records are stored unscrambled and leave the shift alone, so it passes from the last
// user to the controllers unchanged.
bool readHistory(Reader &r, BackupUserStruct &h)
{
    HistoryRecord rec;
    if (!r.readRecord(rec))
        return false;
    h.UserNumber = u16At(rec, 0);
    h.Name = textfield::decode(fieldAt(rec, 2, NameSize));
    h.ValidUntil = u32At(rec, 34);
    h.ValidFrom = u32At(rec, 38);
    return true;
}

void writeHistory(QByteArray &out, const BackupUserStruct &h)
{
    appendU16(out, h.UserNumber);
    out.append(textfield::encode(h.Name, NameSize));
    appendU32(out, h.ValidUntil);
    appendU32(out, h.ValidFrom);
}

// c must arrive with its defaults set, because for type 0 the management code is not assigned.
bool readController(Reader &r, Scrambler &sc, int index, ControllerStruct &c)
{
    ControllerRecord rec;
    if (!r.readRecord(rec))
        return false;
    c.Type = byteAt(rec, 0);
    c.AuxByte = byteAt(rec, 1);
    if (c.Type != 0) {
        // Sets the shift outright instead of folding into it. Type 2 at index 3 gives 7 - 5 % 7 =
        // 2, and its five code bytes use key indexes 5 to 9.
        sc.startController(c.Type, index);
        for (int i = 0; i < 5; ++i)
            c.ManagementCode[i] = sc.unscramble(byteAt(rec, 2 + i), c.Type + index + i);
    } // an unconfigured controller keeps no code: the stored bytes mean nothing
    c.Door1Name = textfield::decode(fieldAt(rec, 7, NameSize));
    c.Door2Name = textfield::decode(fieldAt(rec, 39, NameSize));
    copyBytes(c.Settings, rec, 71);
    return true;
}

void writeController(QByteArray &out, Scrambler &sc, int index, const ControllerStruct &c)
{
    out.append(char(c.Type));
    out.append(char(c.AuxByte));
    if (c.Type != 0) {
        sc.startController(c.Type, index);
        for (int i = 0; i < 5; ++i)
            out.append(char(sc.scramble(c.ManagementCode[i], c.Type + index + i)));
    } else {
        // The code of an unconfigured controller is written as it is, which keeps the record
        // length fixed. The shift is not changed here, just as the reader leaves it for type 0.
        appendBytes(out, c.ManagementCode);
    }
    out.append(textfield::encode(c.Door1Name, NameSize));
    out.append(textfield::encode(c.Door2Name, NameSize));
    appendBytes(out, c.Settings);
}

// Reads level, name length, name, password length and password. The shift advances after all of
// them have arrived, and op is filled last, so a short read leaves both untouched.
bool readOperator(Reader &r, Scrambler &sc, Operator &op)
{
    char level = 0;
    char length = 0;
    QByteArray name;
    // The length is an unsigned byte. Without the cast, a length of 200 would turn into -56 where
    // char is signed.
    if (!r.read(&level, 1) || !r.read(&length, 1) || !r.readBytes(name, static_cast<uint8_t>(length)))
        return false;
    QByteArray password;
    if (!r.read(&length, 1) || !r.readBytes(password, static_cast<uint8_t>(length)))
        return false;
    sc.addOperatorName(name);
    for (int i = 0; i < password.size(); ++i)
        password[i] = char(sc.unscramble(static_cast<uint8_t>(password.at(i)), i));
    op.Level = static_cast<uint8_t>(level);
    op.Name = textfield::decode(name);
    op.Password = textfield::decode(password);
    return true;
}

void writeOperator(QByteArray &out, Scrambler &sc, const Operator &op)
{
    // A longer text could not be described by its length byte; keep the file
    // readable rather than let the length wrap.
    const QByteArray name = cp1252::encode(op.Name).left(MaxOperatorText);
    const QByteArray password = cp1252::encode(op.Password).left(MaxOperatorText);
    out.append(char(op.Level));
    out.append(char(name.size()));
    out.append(name);
    out.append(char(password.size()));
    // Folds the bytes after the cut to 255, the same ones the reader will get. Folding the full
    // name would give a different shift and make the password unreadable.
    sc.addOperatorName(name);
    for (int i = 0; i < password.size(); ++i)
        out.append(char(sc.scramble(static_cast<uint8_t>(password.at(i)), i)));
}

} // namespace

// Bytes 0 to 13 come from head, 36 and 37 are set singly, and the others stay 0xFF.
std::array<uint8_t, SettingsSize> SiteDataFile::defaultSettings()
{
    std::array<uint8_t, SettingsSize> s;
    s.fill(0xFF);
    const uint8_t head[] = {0x00, 0x00, 0xED, 0xED, 0x0A, 0x0A, 0x3C,
                            0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x01, 0x01};
    std::copy(std::begin(head), std::end(head), s.begin());
    s[36] = 0xC3;
    s[37] = 0x05;
    return s;
}

// The controller index counts from 0 but door counts from 1: (2, 1) gives "Cont 3 Door 1".
QString SiteDataFile::defaultDoorName(int controllerIndex, int door)
{
    return u"Cont %1 Door %2"_s.arg(controllerIndex + 1).arg(door);
}

Operator SiteDataFile::defaultOperator()
{
    Operator op;
    op.Name = u"admin"_s;
    op.Password = QString::fromLatin1(build::AdminPassword);
    op.Level = 1;
    return op;
}

// Operators are deliberately not reset here: both load functions rely on the current list
// surviving when the file supplies none.
void SiteDataFile::setDefaults(SiteData &site)
{
    site.Users.fill(UserStruct{});
    site.BackupUsers.fill(BackupUserStruct{});
    const auto settings = defaultSettings();
    for (int k = 0; k < ControllerCount; ++k) {
        ControllerStruct &c = site.Controllers[k];
        c = ControllerStruct{};
        c.Door1Name = defaultDoorName(k, 1);
        c.Door2Name = defaultDoorName(k, 2);
        c.Settings = settings;
    }
}

bool SiteDataFile::load(SiteData &site, const QString &path, bool *operatorsReplaced)
{
    // Read without following a link: in a shared folder one could point at
    // another account's private file, whose bytes the next save would put
    // into a file the group reads.
    QByteArray bytes;
    // The buffer works on bytes without copying it, so bytes must be declared first and outlive
    // it.
    QBuffer file(&bytes);
    if (!FileOps::system().readAll(path, bytes) || !file.open(QIODevice::ReadOnly)) {
        setDefaults(site);
        if (operatorsReplaced)
            *operatorsReplaced = false;
        if (site.Operators.empty())
            site.Operators.push_back(defaultOperator());
        return false;
    }
    return load(site, file, operatorsReplaced);
}

// Returns false when the stream ends early, yet keeps the complete records read up to then; the
// remaining ones hold defaults. Bytes after the last operator are not looked at.
bool SiteDataFile::load(SiteData &site, QIODevice &in, bool *operatorsReplaced)
{
    setDefaults(site);
    if (operatorsReplaced)
        *operatorsReplaced = false;

    Reader r(in);
    Scrambler sc;
    char header = 0;
    // The header byte is read to move past it; its value is not checked.
    r.read(&header, 1);
    for (int i = 0; i < UserCount && r.ok(); ++i) {
        UserStruct user;
        // Each record is read into a local and moved in when complete, so a partial record never
        // replaces a default.
        if (readUser(r, sc, user))
            site.Users[i] = std::move(user);
    }
    for (int i = 0; i < BackupUserCount && r.ok(); ++i) {
        BackupUserStruct h;
        if (readHistory(r, h))
            site.BackupUsers[i] = std::move(h);
    }
    for (int k = 0; k < ControllerCount && r.ok(); ++k) {
        ControllerStruct c = site.Controllers[k]; // keeps the default code for type 0
        if (readController(r, sc, k, c))
            site.Controllers[k] = std::move(c);
    }
    char countBytes[4] = {};
    r.read(countBytes, 4);
    const uint32_t count = qFromLittleEndian<quint32>(countBytes);

    // Node by node: the count is only believed as far as the file backs it.
    std::list<Operator> fresh;
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        Operator op;
        if (readOperator(r, sc, op))
            fresh.push_back(std::move(op));
    }
    // The new list is taken over whole or not at all: if the third of five operators is cut off,
    // the current list stays. Replacing it destroys the old nodes, so pointers to operators become
    // invalid, which operatorsReplaced reports to the caller.
    if (r.ok() && !fresh.empty()) {
        site.Operators = std::move(fresh);
        if (operatorsReplaced)
            *operatorsReplaced = true;
    }
    if (site.Operators.empty())
        site.Operators.push_back(defaultOperator());
    return r.ok();
}

// Must visit the records in the same order as load, with one Scrambler for all of them. The 40
// bytes per operator are just a reserve estimate; longer entries make the array grow.
QByteArray SiteDataFile::toBytes(const SiteData &site)
{
    QByteArray out;
    out.reserve(OperatorsOffset + qsizetype(site.Operators.size()) * 40);
    Scrambler sc;
    out.append('\0');
    for (const UserStruct &user : site.Users)
        writeUser(out, sc, user);
    for (const BackupUserStruct &h : site.BackupUsers)
        writeHistory(out, h);
    for (int k = 0; k < ControllerCount; ++k)
        writeController(out, sc, k, site.Controllers[k]);
    appendU32(out, uint32_t(site.Operators.size()));
    for (const Operator &op : site.Operators)
        writeOperator(out, sc, op);
    return out;
}

// The whole image is built in memory before the single write, and a partial write counts as
// failure.
bool SiteDataFile::save(const SiteData &site, QIODevice &out)
{
    const QByteArray bytes = toBytes(site);
    return out.write(bytes) == bytes.size();
}

} // namespace kvr
