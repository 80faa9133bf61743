#pragma once
#include "site/SiteData.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kvr {

// One user line of an import, as read.
struct CsvUser {
    int slot = 0;
    QString name;
    CodeBytes code = NoCode;
    std::array<uint8_t, 8> modes{};
};

// What an import file holds: whether its header is ours, the users to store
// in file order, and why lines were skipped.
struct CsvImport {
    enum class Skip { None, InvalidLocation, ShortCode };

    bool headerOk = false;
    QList<CsvUser> users;
    int skipped = 0;
    Skip lastSkip = Skip::None; // the reason of the last skipped line

    // The warning for the last skipped line, empty when none was skipped.
    QString warning() const;
};

// The CSV user file: 8-bit text, the header line and one line per slot with
// No, Name, Code and the 16 door modes. Plain functions over bytes, so the
// reader can be fed anything.
class UserCsv {
public:
    static QByteArray header(); // without line end
    // All 800 slots in slot order, CR LF after every line.
    static QByteArray exportBytes(const SiteData &site);
    // A name as one CSV field: quoted when it holds a comma or a double
    // quote, inner quotes doubled.
    static QByteArray nameField(const QString &name);

    // Reads a whole file (CR LF, LF or CR line ends). Nothing is stored.
    static CsvImport parse(QByteArrayView bytes);
    // Stores the read users into the site; with clearFirst every slot is
    // blanked first (name, code, modes; valid-from stamps and history stay).
    static void apply(SiteData &site, const CsvImport &import, bool clearFirst);
};

} // namespace kvr
