#pragma once
#include <QByteArray>
#include <QString>

namespace kvr::sim {

// The simulator's end of the serial line: a pseudo-terminal in raw mode.
// The slave side is held open here as well, or the device node would vanish
// whenever the program closes its port. An optional symbolic link gives the
// program a fixed path across unplug and replug.
class PtyPort {
public:
    PtyPort() = default;
    ~PtyPort() { close(); }
    PtyPort(const PtyPort &) = delete;
    PtyPort &operator=(const PtyPort &) = delete;

    void setLinkPath(const QString &path) { m_linkPath = path; }
    QString linkPath() const { return m_linkPath; }

    bool open(QString *error);
    // Closes both sides and removes the link (only if it still points here).
    void close();
    bool isOpen() const { return m_master >= 0; }
    int masterFd() const { return m_master; }
    QString devicePath() const { return m_slavePath; }

    // Non-blocking; -1 on a hard error, else the bytes taken (0 when full).
    qsizetype write(QByteArrayView bytes);
    // Everything waiting; sets *failed on a hard error.
    QByteArray readAll(bool *failed);

private:
    bool makeLink(QString *error);

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
};

} // namespace kvr::sim
