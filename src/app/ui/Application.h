#pragma once
#include <QApplication>

namespace kvr {

class MessageService;

// The application object. An exception that escapes an event handler is
// shown in a message box and the program goes on, the way a desktop program
// of this kind behaves, instead of ending without its close steps.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);

    // Where escaped exceptions are shown; none: they are only written to the
    // debug output. The service must outlive its use here.
    void setMessageService(MessageService *messages) { m_messages = messages; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void report(const QString &what);

    MessageService *m_messages = nullptr;
    bool m_reporting = false;
};

} // namespace kvr
