#pragma once
#include "ControlHost.h"
#include "ControlInterpreter.h"
#include "ControlSocket.h"
#include "Kvr1Device.h"
#include "OutputScheduler.h"
#include "PtyPort.h"
#include "SimOptions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <functional>

class QSocketNotifier;

namespace kvr::sim {

// The running simulator: the device model on a pseudo-terminal, its answers
// paced onto the line by a scheduled writer, the traffic clock, and the
// control channel on standard input and the control socket. Everything runs
// in the Qt event loop; nothing blocks it.
class SimHost : public QObject, public ControlHost {
    Q_OBJECT
public:
    explicit SimHost(const SimOptions &options, QObject *parent = nullptr);
    ~SimHost() override;

    // Where the notices go (the device path first of all); stdout by default.
    void setPrinter(std::function<void(const QString &)> printer) { m_print = std::move(printer); }
    bool start(QString *error);
    QStringList runCommand(const QString &line);

    Kvr1Device &device() { return m_device; }

    void unplug(int replugAfterMs) override;
    bool replug(QString *error) override;
    bool isPlugged() const override { return m_pty.isOpen(); }
    QString devicePath() const override { return m_pty.devicePath(); }
    QString linkPath() const override { return m_pty.linkPath(); }
    qsizetype queuedOutput() const override { return m_out.queuedBytes() + (m_device.hasOutput() ? 1 : 0); }
    void quit() override;

Q_SIGNALS:
    void quitRequested();
    void plugChanged(bool plugged);

private:
    qint64 nowMs() const { return m_clock.elapsed(); }
    qint64 nowUs() const { return m_clock.nsecsElapsed() / 1000; }
    bool plugIn(QString *error);
    void readLine();
    void pumpOutput();
    void writeDue();
    static constexpr qint64 ExactWaitUs = 2000;
    void tick();
    void readStdin();

    QElapsedTimer m_clock;
    Kvr1Device m_device;
    OutputScheduler m_out;
    PtyPort m_pty;
    QSocketNotifier *m_lineNotifier = nullptr;
    QSocketNotifier *m_stdinNotifier = nullptr;
    QByteArray m_stdinBuffer;
    QTimer m_writeTimer;
    QTimer m_tickTimer;
    QTimer m_replugTimer;
    ControlInterpreter m_control;
    ControlSocket m_socket;
    SimOptions m_options;
    std::function<void(const QString &)> m_print;
    QFile m_record; // --record: "F" and "G" lines of raw records
};

} // namespace kvr::sim
