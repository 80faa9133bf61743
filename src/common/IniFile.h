#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace kvr {

// The settings file KVR.INI in the Windows private-profile form: "[Section]"
// lines, then "Key=Value" lines. Our own reader and writer rather than
// QSettings, because the file must stay what the Windows profile functions
// read and write: section and key names compare without regard to letter
// case, truth values are "1"/"0", "\" and ";" inside values are plain
// characters, the order of keys is kept and the text is Windows-1252.
//
// The whole file is held as its lines. Lines the reader does not understand
// (comments, blank lines, garbage) are kept as they are and written back
// unchanged. Every write rewrites the whole file at once through QSaveFile,
// with CRLF line ends; LF-only files are read too.
//
// Nothing here ever fails the program: a missing, empty, unreadable or
// garbage file reads as the defaults, and a write that cannot reach the
// disk is dropped silently (the value stays in memory for later reads).
class IniFile {
public:
    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    bool keyExists(const QString &section, const QString &key) const;

    // The value must be a whole decimal number with an optional sign; blanks
    // around the value on its line do not count. Anything else ("12abc",
    // "0x00FF00", "abc", "", "-", blanks inside quotes) or a number outside
    // the int range gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Any non-zero integer is true; a value that is not a number gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    // The value without blanks around it; a value wholly enclosed in a pair of
    // double or single quotes loses the quotes, like the Windows read.
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;

    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    // Line breaks inside the value would split the line and could add keys
    // or sections to the file; they are written as blanks.
    void writeString(const QString &section, const QString &key, const QString &value);
    void deleteKey(const QString &section, const QString &key);

    // The integer rule of readInteger; empty unless the whole text is a number.
    static std::optional<int> parseInteger(QStringView text);

    // Holds the writes made during its life and rewrites the file once when
    // it ends: the close writes touch some eighty keys, and one synced
    // rewrite per key makes closing the window slow on a busy disk.
    class Batch {
    public:
        explicit Batch(IniFile &ini) : m_ini(ini) { ++m_ini.m_batchDepth; }
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        IniFile &m_ini;
    };

private:
    struct Position {
        qsizetype section = -1; // line of the "[Section]" header
        qsizetype key = -1;     // line of the key
        qsizetype end = -1;     // where a new key of the section goes
    };
    Position find(const QString &section, const QString &key) const;
    std::optional<QString> rawValue(const QString &section, const QString &key) const;
    void store();

    QString m_path;
    QStringList m_lines;
    // A file that exists but could not be read is never replaced: its content
    // is unknown, and rewriting it from our few keys would destroy it.
    bool m_keepFile = false;
    int m_batchDepth = 0;
    bool m_pending = false; // writes held by a batch
};

} // namespace kvr
