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

    void error(const QString &title, const QString &text)
    {
        show({title, text, MsgIcon::Error, MsgOk, MsgOk});
    }
    void warning(const QString &title, const QString &text)
    {
        show({title, text, MsgIcon::Warning, MsgOk, MsgOk});
    }
    // A Yes/No question; destructive ones pass defaultNo = true.
    bool askYesNo(const QString &title, const QString &text, MsgIcon icon, bool defaultNo)
    {
        return show({title, text, icon, MsgYes | MsgNo, defaultNo ? MsgNo : MsgYes}) == MsgYes;
    }
};

} // namespace kvr
