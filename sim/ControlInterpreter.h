#pragma once
#include <QStringList>

namespace kvr::sim {

class ControlHost;
class Kvr1Device;

// The line commands of the control channel (standard input and the control
// socket). Each command answers with zero or more lines and then one line
// that is "ok" or starts with "error: ".
class ControlInterpreter {
public:
    ControlInterpreter(Kvr1Device &device, ControlHost *host) : m_device(device), m_host(host) {}

    QStringList execute(const QString &line, qint64 nowMs);
    static QStringList helpText();

private:
    QStringList inject(const QStringList &args, qint64 nowMs);
    QStringList users(bool all) const;
    QStringList controllers() const;
    QStringList events(int count) const;

    Kvr1Device &m_device;
    ControlHost *m_host;
};

} // namespace kvr::sim
