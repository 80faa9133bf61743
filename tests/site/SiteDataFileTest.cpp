/*
 * Checks the site file's byte layout, its scrambling and how a load treats short or odd files. The
 * tests build a SiteData, turn it into bytes with SiteDataFile::toBytes, and either load those
 * bytes back or compare them with `Reference`, a second computation of the scrambling. One running
 * shift passes through the file: user names fold into it slot by slot, a configured controller
 * overwrites it, and operator names fold on from whatever is left. Expected bytes therefore have
 * to be computed in file order.
 */
#include "SiteFixtures.h"

#include "common/BuildConfig.h"
#include "common/Cp1252.h"
#include "site/SiteDataFile.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::code;

// The scrambling written out again from the file format, apart from the
// program's Scrambler, so both must agree on every byte.
struct Reference {
    QByteArray key{build::ScrambleKey, 39};
    uint8_t shift = 0;

    // Adds the name's bytes to the shift modulo 256 and reduces the sum to 0..6, with `zeroShift`
    // taking the place of 0. "Ann" from shift 6 gives 6 + 285 = 291, so s = 35 and (0 + 4 + 35) %
    // 7 = 4. An empty name keeps a shift of 1..6 as it is, but turns 0 into `zeroShift`.
    void fold(const QByteArray &name, uint8_t zeroShift)
    {
        unsigned s = shift;
        for (char c : name)
            s = (s + uint8_t(c)) & 0xFF;
        const unsigned v = (s / 64 + s / 8 + s) % 7;
        shift = v ? uint8_t(v) : zeroShift;
    }
    // Rotates the byte left by `shift`, then XORs it with a key byte whose index wraps after 39.
    // The shift must not exceed 8; at 0 the right-hand term is b >> 8, which is 0, so the byte is
    // only XORed.
    uint8_t scramble(uint8_t b, int keyIndex) const
    {
        const uint8_t rotated = uint8_t((b << shift) | (b >> (8 - shift)));
        return rotated ^ uint8_t(key.at(keyIndex % 39));
    }
};

QByteArray nameBytes(const QString &name)
{
    return cp1252::encode(name).left(NameSize);
}

QByteArray codeAt(const QByteArray &file, qint64 offset)
{
    return file.mid(offset, 5);
}

QByteArray scrambled(const Reference &ref, const CodeBytes &c, int firstKey)
{
    QByteArray out;
    for (int j = 0; j < 5; ++j)
        out.append(char(ref.scramble(c[j], firstKey + j)));
    return out;
}

qint64 userCodeOffset(int slot)
{
    return SiteDataFile::UsersOffset + qint64(slot) * SiteDataFile::UserRecordSize + 32;
}

qint64 controllerCodeOffset(int k)
{
    return SiteDataFile::ControllersOffset + qint64(k) * SiteDataFile::ControllerRecordSize + 2;
}

// Offsets of the scrambled passwords, walking the operator records.
QList<QPair<qint64, int>> passwordSpans(const QByteArray &file)
{
    QList<QPair<qint64, int>> spans;
    qint64 pos = SiteDataFile::OperatorsOffset;
    // A record is one byte that the walk skips, then a name and a password, each after its length
    // byte. With n = 5 and p = 6 the password starts at pos + 8 and the next record at pos + 14.
    // The walk runs to the end of the file without using the operator count, so it needs a file
    // that ends on a record boundary.
    while (pos < file.size()) {
        const int n = uint8_t(file.at(pos + 1));
        const int p = uint8_t(file.at(pos + 2 + n));
        spans.append({pos + 3 + n, p});
        pos += 3 + n + p;
    }
    return spans;
}

bool loadBytes(SiteData &site, const QByteArray &bytes, bool *replaced = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return SiteDataFile::load(site, buffer, replaced);
}

TEST(SiteDataFile, DefaultsAndDefaultOperator)
{
    SiteData site;
    // Two records are changed first, so the test shows that setDefaults resets them and does not
    // rely on a fresh SiteData.
    site.Users[3].Name = u"x"_s;
    site.BackupUsers[5].UserNumber = 1;
    SiteDataFile::setDefaults(site);
    EXPECT_EQ(site.Users[3], UserStruct{});
    EXPECT_EQ(site.BackupUsers[5].UserNumber, FreeBackupUser);
    EXPECT_EQ(site.Controllers[0].Door1Name, u"Cont 1 Door 1"_s);
    EXPECT_EQ(site.Controllers[7].Door2Name, u"Cont 8 Door 2"_s);
    EXPECT_EQ(site.Controllers[4].ManagementCode, NoCode);
    const std::array<uint8_t, SettingsSize> settings{
        0x00, 0x00, 0xED, 0xED, 0x0A, 0x0A, 0x3C, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x01, 0x01, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC3, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(site.Controllers[2].Settings, settings);

    // No file: a failed load that still leaves a way to log in.
    EXPECT_FALSE(SiteDataFile::load(site, u"/nonexistent/KVR.DAT"_s));
    ASSERT_EQ(site.Operators.size(), 1u);
    EXPECT_EQ(site.Operators.front(), (Operator{u"admin"_s, QString::fromLatin1(build::AdminPassword), 1}));
}

TEST(SiteDataFile, RoundTripKeepsEverything)
{
    const auto original = test::richSite();
    ASSERT_EQ(original->Users[9].Name.size(), NameSize);
    const QByteArray bytes = SiteDataFile::toBytes(*original);
    EXPECT_EQ(bytes.at(0), '\0');
    EXPECT_EQ(bytes.mid(SiteDataFile::OperatorCountOffset, 4), QByteArray("\3\0\0\0", 4));

    SiteData loaded;
    bool replaced = false;
    ASSERT_TRUE(loadBytes(loaded, bytes, &replaced));
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(loaded.Users == original->Users);
    EXPECT_TRUE(loaded.BackupUsers == original->BackupUsers);
    for (int k = 0; k < ControllerCount; ++k)
        EXPECT_EQ(loaded.Controllers[k], test::asLoaded(original->Controllers[k])) << k;
    EXPECT_EQ(loaded.Operators, original->Operators);
    // The comparison stops before the controllers because a load drops the code of an unconfigured
    // one, so a second save need not write the same bytes there. Byte 0 is checked on its own
    // above.
    EXPECT_EQ(SiteDataFile::toBytes(loaded).mid(1, SiteDataFile::ControllersOffset - 1),
              bytes.mid(1, SiteDataFile::ControllersOffset - 1));

    // Through a real file as well.
    QTemporaryDir dir;
    QFile file(dir.filePath(u"KVR.DAT"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(SiteDataFile::save(*original, file));
    // Closing flushes what QFile still buffers; the load below opens the file by name and could
    // otherwise find it short.
    file.close();
    SiteData fromDisk;
    ASSERT_TRUE(SiteDataFile::load(fromDisk, file.fileName()));
    EXPECT_TRUE(fromDisk.Users == original->Users);
    EXPECT_EQ(fromDisk.Operators, original->Operators);
}

TEST(SiteScrambling, EveryScrambledFieldMatchesTheReference)
{
    const auto site = test::richSite();
    const QByteArray file = SiteDataFile::toBytes(*site);
    Reference ref;
    for (int i = 0; i < UserCount; ++i) {
        const UserStruct &u = site->Users[i];
        const qint64 rec = SiteDataFile::UsersOffset + qint64(i) * SiteDataFile::UserRecordSize;
        ASSERT_EQ(file.mid(rec, NameSize), nameBytes(u.Name).leftJustified(NameSize, '\0')) << i;
        // The fold comes before the code is scrambled, so a slot's own name already counts. `ref`
        // is not reset inside the loop: free slots must be folded too, as each passes its shift on
        // to the next.
        ref.fold(nameBytes(u.Name), 6);
        ASSERT_EQ(codeAt(file, userCodeOffset(i)), scrambled(ref, u.Code, 0)) << i;
    }
    for (int k = 0; k < ControllerCount; ++k) {
        const ControllerStruct &c = site->Controllers[k];
        const QByteArray plain(reinterpret_cast<const char *>(c.ManagementCode.data()), 5);
        if (c.Type == 0) {
            EXPECT_EQ(codeAt(file, controllerCodeOffset(k)), plain) << k;
            continue;
        }
        // The shift lies in 1..7. Controller 2 has type 6 here, so 8 % 7 = 1 gives shift 6, and
        // its first key index is 8.
        ref.shift = uint8_t(7 - (c.Type + k) % 7);
        EXPECT_EQ(codeAt(file, controllerCodeOffset(k)), scrambled(ref, c.ManagementCode, c.Type + k)) << k;
    }
    const auto spans = passwordSpans(file);
    ASSERT_EQ(spans.size(), 3);
    int n = 0;
    for (const Operator &op : site->Operators) {
        // The first operator continues from the shift of the last configured controller: type 5 at
        // index 7 gives 7 - 12 % 7 = 2. The second password has 50 bytes, so its key index wraps
        // from 38 back to 0.
        ref.fold(cp1252::encode(op.Name), 3);
        const QByteArray pw = cp1252::encode(op.Password);
        ASSERT_EQ(spans[n].second, pw.size());
        for (int j = 0; j < pw.size(); ++j)
            EXPECT_EQ(uint8_t(file.at(spans[n].first + j)), ref.scramble(uint8_t(pw.at(j)), j))
                << n << ' ' << j;
        ++n;
    }
}

TEST(SiteScrambling, UserCodeBytesFollowTheNamesOfEarlierSlots)
{
    SiteData a;
    SiteDataFile::setDefaults(a);
    a.Users[10] = {u"Ten"_s, code(u"2468"_s), {}, 0};
    SiteData earlierRenamed = a;
    earlierRenamed.Users[3].Name = u"Ann"_s; // shift 4 after it instead of 6
    SiteData laterRenamed = a;
    laterRenamed.Users[20].Name = u"Ann"_s;

    // "Ten" adds 295: from shift 6 the sum 301 leaves 45 and (0 + 5 + 45) % 7 = 1, while from 4 it
    // leaves 43 and (0 + 5 + 43) % 7 = 6. The same code therefore gets other bytes, while a name
    // in slot 20 comes too late to matter.
    const QByteArray base = codeAt(SiteDataFile::toBytes(a), userCodeOffset(10));
    EXPECT_NE(codeAt(SiteDataFile::toBytes(earlierRenamed), userCodeOffset(10)), base);
    EXPECT_EQ(codeAt(SiteDataFile::toBytes(laterRenamed), userCodeOffset(10)), base);
}

TEST(SiteScrambling, OperatorPasswordsFollowUserNamesOnlyWithoutControllers)
{
    for (const bool configured : {false, true}) {
        SiteData a;
        SiteDataFile::setDefaults(a);
        a.Operators = {{u"op"_s, u"password"_s, 2}};
        if (configured) {
            // Type 2 at index 5 sets the shift to 7 - 7 % 7 = 7 whatever the user names left, so
            // both passwords match. Without it, "op" folds from 6 to 1 in one file and from 4 to 6
            // in the other.
            a.Controllers[5].Type = 2;
            a.Controllers[5].ManagementCode = code(u"777"_s);
        }
        SiteData b = a;
        b.Users[0].Name = u"Ann"_s; // leaves the shift at 4, not 6
        const QByteArray pa = SiteDataFile::toBytes(a).mid(passwordSpans(SiteDataFile::toBytes(a))[0].first);
        const QByteArray pb = SiteDataFile::toBytes(b).mid(passwordSpans(SiteDataFile::toBytes(b))[0].first);
        EXPECT_EQ(pa == pb, configured) << configured;
    }
}

TEST(SiteScrambling, ManagementCodeDependsOnNoName)
{
    SiteData a;
    SiteDataFile::setDefaults(a);
    a.Controllers[2].Type = 4;
    a.Controllers[2].ManagementCode = code(u"1357"_s);
    SiteData b = a;
    b.Users[0].Name = u"Someone"_s;
    b.Users[799].Name = u"Else"_s;
    b.Controllers[2].Door1Name = u"Gate"_s;
    b.Controllers[0].Type = 1; // an earlier configured controller sets its own shift, not ours

    Reference ref;
    ref.shift = 7 - (4 + 2) % 7;
    const QByteArray expected = scrambled(ref, code(u"1357"_s), 4 + 2);
    EXPECT_EQ(codeAt(SiteDataFile::toBytes(a), controllerCodeOffset(2)), expected);
    EXPECT_EQ(codeAt(SiteDataFile::toBytes(b), controllerCodeOffset(2)), expected);
}

TEST(SiteScrambling, ZeroFoldUsesShiftSixForUsersAndThreeForOperators)
{
    // From shift 0, "D" (68) folds to (1 + 8 + 68) mod 7 = 0.
    SiteData site;
    SiteDataFile::setDefaults(site);
    site.Users[0] = {u"D"_s, code(u"123"_s), {}, 0};
    // 800 slots leave the shift at 6 (a free slot folds 6 to 6 again); pick an
    // operator name that folds from there to 0.
    Reference probe;
    probe.shift = 6;
    QString opName;
    for (char16_t c = u'A'; c <= u'z' && opName.isEmpty(); ++c) {
        Reference r = probe;
        // 99 cannot come out of the modulo, so finding it means that the fold gave 0. "D" is the
        // first match: 6 + 68 = 74 and (1 + 9 + 74) % 7 = 0.
        r.fold(QByteArray(1, char(c)), 99);
        if (r.shift == 99)
            opName = QString(QChar(c));
    }
    ASSERT_FALSE(opName.isEmpty());
    site.Operators = {{opName, u"pass"_s, 1}};

    const QByteArray file = SiteDataFile::toBytes(site);
    Reference six;
    six.shift = 6;
    EXPECT_EQ(codeAt(file, userCodeOffset(0)), scrambled(six, code(u"123"_s), 0));
    Reference three;
    three.shift = 3;
    const qint64 pw = passwordSpans(file)[0].first;
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(uint8_t(file.at(pw + j)), three.scramble(uint8_t("pass"[j]), j));

    SiteData loaded;
    ASSERT_TRUE(loadBytes(loaded, file));
    EXPECT_EQ(loaded.Users[0].Code, code(u"123"_s));
    EXPECT_EQ(loaded.Operators.front().Password, u"pass"_s);
}

TEST(SiteDataFile, CutFileFailsAndKeepsTheRecordsBeforeTheCut)
{
    const auto original = test::richSite();
    const QByteArray full = SiteDataFile::toBytes(*original);
    const qint64 cuts[] = {0,
                           1,
                           SiteDataFile::UsersOffset + 5 * 49 + 10,
                           SiteDataFile::HistoryOffset,
                           SiteDataFile::HistoryOffset + 3 * 42 + 41,
                           SiteDataFile::ControllersOffset + 2 * 114 + 50,
                           SiteDataFile::OperatorCountOffset + 2,
                           SiteDataFile::OperatorsOffset + 4,
                           full.size() - 1};
    for (const qint64 cut : cuts) {
        SCOPED_TRACE(cut);
        SiteData loaded;
        const Operator before{u"kept"_s, u"pw"_s, 2};
        loaded.Operators = {before};
        bool replaced = true;
        EXPECT_FALSE(loadBytes(loaded, full.left(cut), &replaced));
        EXPECT_FALSE(replaced);
        // The operator list is replaced whole or not at all: even one byte missing from the last
        // password keeps the old list.
        EXPECT_EQ(loaded.Operators, std::list<Operator>{before});

        SiteData defaults;
        SiteDataFile::setDefaults(defaults);
        // True when record i ends at or before the cut. For the cut 5 * 49 + 10 into the users,
        // slots 0 to 4 are whole, while slot 5 has only 10 of its 49 bytes and must come back as
        // the default.
        auto whole = [cut](qint64 offset, int size, int i) { return offset + qint64(i + 1) * size <= cut; };
        for (int i = 0; i < UserCount; ++i) {
            const bool read = whole(SiteDataFile::UsersOffset, 49, i);
            ASSERT_EQ(loaded.Users[i], read ? original->Users[i] : defaults.Users[i]) << i;
        }
        for (int i = 0; i < BackupUserCount; ++i) {
            const bool read = whole(SiteDataFile::HistoryOffset, 42, i);
            ASSERT_EQ(loaded.BackupUsers[i], read ? original->BackupUsers[i] : defaults.BackupUsers[i]) << i;
        }
        for (int k = 0; k < ControllerCount; ++k) {
            const bool read = whole(SiteDataFile::ControllersOffset, 114, k);
            ASSERT_EQ(loaded.Controllers[k],
                      read ? test::asLoaded(original->Controllers[k]) : defaults.Controllers[k])
                << k;
        }
    }
}

TEST(SiteDataFile, EmptyOperatorListOrAbsurdCountKeepsTheOldList)
{
    const auto original = test::richSite();
    QByteArray noOperators = SiteDataFile::toBytes(*original).left(SiteDataFile::OperatorsOffset);
    noOperators.replace(SiteDataFile::OperatorCountOffset, 4, QByteArray(4, '\0'));
    QByteArray absurd = SiteDataFile::toBytes(*original);
    absurd.replace(SiteDataFile::OperatorCountOffset, 4, QByteArray(4, '\xFF')); // 4 billion, 3 present

    struct Case {
        const char *name;
        QByteArray bytes;
        bool failed;
    } cases[] = {{"no operators", noOperators, false}, {"absurd count", absurd, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SiteData loaded;
        // A count of zero is valid, so that load succeeds; a count larger than the operators
        // present makes the load fail, although three whole records are there.
        EXPECT_EQ(loadBytes(loaded, c.bytes), !c.failed);
        EXPECT_TRUE(loaded.Users == original->Users); // the fixed part was read whole
        // Nothing was there before, so the default operator is all there is.
        ASSERT_EQ(loaded.Operators.size(), 1u);
        EXPECT_EQ(loaded.Operators.front(), SiteDataFile::defaultOperator());
    }
}

} // namespace
} // namespace kvr
