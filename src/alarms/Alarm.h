#pragma once
#include "alarms/AlarmKinds.h"

#include <QDateTime>
#include <QString>

namespace kvr {

// Where an alarm's mail stands. Claimed is written before the first attempt,
// so a restart never sends it again, whoever claimed it.
enum class AlarmMail : uint8_t { None, Claimed, Sent, Failed };

// One raised alarm, as the alarm file keeps it.
struct Alarm {
    qint64 Id = 0;
    // The identity of what raised it: the event's time stamp, controller,
    // door and kind, or the start of the offline spell or of the holding.
    QString Key;
    AlarmKind Kind = AlarmKind::DoorForcedOpen;
    QDateTime RaisedAt; // UTC
    QDateTime EventAt;  // the event's own time; for the program's own alarms, when it began
    int Controller = 0; // 1..8, 0 for none
    int Door = 0;       // 1..2, 0 for none
    QString Text;       // the door name, or what the alarm is about
    bool Acknowledged = false;
    QString AckOperator;
    QDateTime AckAt; // UTC
    QString Remark;
    bool Cleared = false; // an offline or holding alarm whose cause has ended
    AlarmMail Mail = AlarmMail::None;
    QString MailError;
};

} // namespace kvr
