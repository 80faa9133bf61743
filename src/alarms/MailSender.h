#pragma once
#include <QString>
#include <QStringList>

#include <functional>

namespace kvr {

// One mail to plain addresses (AlarmSettings::validAddress).
struct MailMessage {
    QStringList To;
    QString Subject;
    QString Body;
};

// Sends a mail without waiting for it: `done` is called once, later, with
// whether it went and why not.
class MailSender {
public:
    using Done = std::function<void(bool sent, const QString &error)>;
    virtual ~MailSender() = default;
    virtual void send(const MailMessage &message, Done done) = 0;
};

} // namespace kvr
