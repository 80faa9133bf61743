#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace kvr::sim {

// A unix-domain stream socket that takes control commands one a line and
// writes each command's answer back to the client that sent it. The socket
// is made for its owner only, and peers of another user are turned away.
class ControlSocket : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QStringList(const QString &line)>;

    explicit ControlSocket(QObject *parent = nullptr);
    ~ControlSocket() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    bool listen(const QString &path, QString *error);
    void close();
    QString path() const { return m_path; }

private:
    struct Client;
    void accept();
    void readFrom(int fd);
    void flush(int fd);
    void drop(int fd);

    Handler m_handler;
    QString m_path;
    int m_listener = -1;
    QSocketNotifier *m_acceptNotifier = nullptr;
    std::map<int, std::unique_ptr<Client>> m_clients;
};

} // namespace kvr::sim
