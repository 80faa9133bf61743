#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kvr::sim {

// The command line of kvr1-sim.
struct SimOptions {
    enum class Outcome { Run, Help, Error };

    QString link;    // symbolic link to the device, replaced if present
    QString control; // control socket path
    double rate = 0; // everyday events per minute
    quint64 seed = 1;
    int preload = 0;
    QByteArray series = QByteArrayLiteral("3b");
    bool pace = true; // 115200 baud pacing of the answers
    bool pauses = true; // the logger's own pauses before the parts of an answer
    double operationScale = 1.0;
    int bufferCapacity = 20000;
    QStringList faults; // fault settings, as for the "fault" command
    bool readStdin = true;
    QString record; // file that records every block handed out and acknowledged

    // message: the help text, or what is wrong.
    static Outcome parse(const QStringList &arguments, SimOptions *options, QString *message);
};

} // namespace kvr::sim
