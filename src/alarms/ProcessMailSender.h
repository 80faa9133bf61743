#pragma once
#include "alarms/MailSender.h"

#include <QObject>

namespace kvr {

// Sends through the machine's sendmail-compatible command ([Alarms]
// MailCommand): the command line is split into a program and its arguments
// and run without a shell, the recipients are added as arguments (plain
// addresses only), the message goes to its standard input. A command that
// has not ended after the time-out is killed and counts as failed.
class ProcessMailSender final : public QObject, public MailSender {
    Q_OBJECT
public:
    explicit ProcessMailSender(QString command, int timeoutMs = 30000, QObject *parent = nullptr);
    void send(const MailMessage &message, Done done) override;

    // The message as the command reads it: headers (line breaks taken out
    // of their values), a blank line, the body; CRLF-free, UTF-8.
    static QByteArray messageText(const MailMessage &message);

private:
    QString m_command;
    int m_timeoutMs;
};

} // namespace kvr
