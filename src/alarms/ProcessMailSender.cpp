/*
 * Hands a mail to an external command and turns the way that command ends into one call of done.
 * send checks the command and the recipients, starts a QProcess and, once it runs, writes the text
 * from messageText to it. Each process is a child of the sender and is removed at its end, so
 * several mails can be under way at once.
 */
#include "alarms/ProcessMailSender.h"

#include "alarms/AlarmSettings.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace kvr {

ProcessMailSender::ProcessMailSender(QString command, int timeoutMs, QObject *parent)
    : QObject(parent), m_command(std::move(command)), m_timeoutMs(timeoutMs)
{
}

QByteArray ProcessMailSender::messageText(const MailMessage &message)
{
    auto header = [](QString value) {
        // Folds the value onto one line, as a line break would begin another header:
        // "Door\r\nopen" becomes "Door open".
        value.replace(u'\r', u' ').replace(u'\n', u' ');
        return value.simplified();
    };
    QString text;
    text += u"To: "_s + message.To.join(u", "_s) + u'\n';
    text += u"Subject: "_s + header(message.Subject) + u'\n';
    text +=
        u"MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n\n"_s;
    QString body = message.Body;
    // CRLF goes first; the other way round each pair would turn into two line feeds.
    body.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    // A lone "." line ends the message for some sendmail programs.
    body.replace(QRegularExpression(u"^\\.$"_s, QRegularExpression::MultilineOption), u".."_s);
    text += body;
    if (!text.endsWith(u'\n'))
        text += u'\n';
    return text.toUtf8();
}

void ProcessMailSender::send(const MailMessage &message, Done done)
{
    QStringList args = QProcess::splitCommand(m_command);
    QStringList invalid;
    for (const QString &to : message.To)
        if (!AlarmSettings::validAddress(to))
            invalid << to;
    if (args.isEmpty() || message.To.isEmpty() || !invalid.isEmpty()) {
        const QString why = args.isEmpty()      ? u"no mail command is set"_s
                            : invalid.isEmpty() ? u"no recipient is set"_s
                                                : u"not a mail address: "_s + invalid.join(u", "_s);
        // Deferred to the event loop so that done is not called before send has returned.
        QTimer::singleShot(0, this, [done, why] { done(false, why); });
        return;
    }
    const QString program = args.takeFirst();
    args << message.To;

    auto *process = new QProcess(this);
    auto *timer = new QTimer(process);
    // Whichever comes first reports; the rest find it done.
    auto finished = std::make_shared<bool>(false);
    // Each connection below holds its own copy of this lambda; the shared pointer gives them one
    // common flag.
    auto finish = [process, done, finished](bool sent, const QString &error) {
        if (*finished)
            return;
        *finished = true;
        done(sent, error);
    };
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, process, [process, finish] {
        process->kill();
        finish(false, u"the mail command did not end in time"_s);
    });
    // Gone once it has ended (a killed one too), or when it never started.
    connect(process, &QProcess::errorOccurred, process, [process, finish](QProcess::ProcessError error) {
        // A command that never started emits no finished signal, so it has to be reported and
        // removed here. Other errors are left to finished or the timer.
        if (error == QProcess::FailedToStart) {
            finish(false, u"the mail command could not be started: "_s + process->errorString());
            process->deleteLater();
        }
    });
    // deleteLater waits for the event loop, so the slot connected next can still read the error
    // output.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    connect(process, &QProcess::finished, process, [process, finish](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0)
            finish(true, {});
        else if (status == QProcess::NormalExit)
            finish(false, u"the mail command ended with code %1: %2"_s.arg(code).arg(
                              QString::fromLocal8Bit(process->readAllStandardError()).trimmed().left(200)));
        else
            finish(false, u"the mail command crashed"_s);
    });
    const QByteArray text = messageText(message);
    // Closing the channel gives the command its end of input after the text; without that it could
    // go on waiting until the time-out.
    connect(process, &QProcess::started, process, [process, text] {
        process->write(text);
        process->closeWriteChannel();
    });
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardOutputFile(QProcess::nullDevice());
    timer->start(m_timeoutMs);
    process->start(program, args);
}

} // namespace kvr
