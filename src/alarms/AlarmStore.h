#pragma once
#include "alarms/Alarm.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kvr {

class FileOps;

// The alarm file ALARMS.KVR in the data folder: a journal of UTF-8 lines,
// one per change, appended and synced to the disk before the change counts
// (see docs/alarms.md for the format). The raise of an alarm carries its
// key, so an alarm already in the file is never raised again, after a
// restart or by the other program on the same folder. A line a power cut
// tore off is cut away on loading; a line whose check does not match is
// skipped.
class AlarmStore {
public:
    AlarmStore(std::function<QString()> folder, FileOps &ops);

    static QString fileName() { return QStringLiteral("ALARMS.KVR"); }
    QString path() const;

    // Reads the whole file. True when it could be read or there is none.
    bool load();
    // Reads what another program appended since the last read; the whole
    // file again when it was replaced. True when something changed.
    bool refresh();

    const std::vector<Alarm> &alarms() const { return m_alarms; }
    const Alarm *find(qint64 id) const;
    bool hasKey(const QString &key) const { return m_byKey.contains(key); }
    // The newest alarm of the kind that is not cleared, if any.
    const Alarm *openAlarm(AlarmKind kind) const;
    int unacknowledgedCount() const;

    // Each change is kept in memory even when the file could not take it
    // (the alarm still shows); false then. `alarm.Id` is given here.
    bool raise(Alarm &alarm);
    bool acknowledge(qint64 id, const QString &operatorName, const QDateTime &at, const QString &remark);
    bool clear(qint64 id, const QDateTime &at);
    bool setMail(qint64 id, AlarmMail mail, const QString &error = {});

    // One line and back; empty when the line is torn or its check fails.
    static QByteArray encodeLine(const QStringList &fields);
    static std::optional<QStringList> decodeLine(QByteArrayView line);

private:
    bool append(const QStringList &fields);
    void applyBytes(QByteArrayView bytes);
    void apply(const QStringList &fields);
    Alarm *findMutable(qint64 id);

    std::function<QString()> m_folder;
    FileOps &m_ops;
    std::vector<Alarm> m_alarms;
    QHash<QString, qint64> m_byKey;
    QHash<qint64, size_t> m_byId;
    qint64 m_nextId = 1;
    qint64 m_readBytes = 0; // how much of the file has been read
};

} // namespace kvr
