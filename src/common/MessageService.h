#pragma once
#include <QString>
#include <QStringList>

namespace kvr {

enum class MsgIcon { None, Information, Warning, Error, Question };

// Buttons are flags so a request can offer several.
enum MsgButton : int { MsgOk = 1, MsgCancel = 2, MsgYes = 4, MsgNo = 8 };

struct MessageRequest {
    QString title;
    QString text;
    MsgIcon icon = MsgIcon::None;
    int buttons = MsgOk;
    MsgButton defaultButton = MsgOk;
};

// Every message box of the program goes through this seam, so tests can
// answer from a script and see exactly what an operator would have seen.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MsgButton show(const MessageRequest &request) = 0;

    // A notice: the operator is told, but nothing waits for him. One window
    // per title and text, brought up again with a count when the same thing
    // happens again, never a second one stacked on it.
    virtual void notice(const MessageRequest &request) { show(request); }

    // While one lives, error() and warning() come up as notices: the work
    // nobody watches (the one-second tick and all it starts) must not stop
    // at a box until somebody clicks it.
    class NoticeScope {
    public:
        explicit NoticeScope(MessageService &messages) : m_messages(messages) { ++m_messages.m_noticeDepth; }
        ~NoticeScope() { --m_messages.m_noticeDepth; }
        NoticeScope(const NoticeScope &) = delete;
        NoticeScope &operator=(const NoticeScope &) = delete;

    private:
        MessageService &m_messages;
    };
    bool noticesOnly() const { return m_noticeDepth > 0; }

    void error(const QString &title, const QString &text) { report({title, text, MsgIcon::Error, MsgOk, MsgOk}); }
    void warning(const QString &title, const QString &text)
    {
        report({title, text, MsgIcon::Warning, MsgOk, MsgOk});
    }
    // A Yes/No question; destructive ones pass defaultNo = true.
    bool askYesNo(const QString &title, const QString &text, MsgIcon icon, bool defaultNo)
    {
        return show({title, text, icon, MsgYes | MsgNo, defaultNo ? MsgNo : MsgYes}) == MsgYes;
    }

private:
    void report(const MessageRequest &request)
    {
        if (noticesOnly())
            notice(request);
        else
            show(request);
    }

    int m_noticeDepth = 0;
};

} // namespace kvr
