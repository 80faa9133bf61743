#pragma once
#include "common/MessageService.h"

#include <QList>

namespace kvr::test {

// Records every box that would have been shown and answers from a script
// (or with the default button when the script is empty).
class FakeMessageService : public MessageService {
public:
    MsgButton show(const MessageRequest &request) override
    {
        shown.append(request);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return request.defaultButton;
    }
    // Notices are kept apart: they never wait for an answer.
    void notice(const MessageRequest &request) override { notices.append(request); }
    // How many distinct notice windows would be up (one per title and text).
    int noticeWindows() const
    {
        QStringList kinds;
        for (const MessageRequest &r : notices)
            if (!kinds.contains(r.title + u'\n' + r.text))
                kinds.append(r.title + u'\n' + r.text);
        return int(kinds.size());
    }
    QList<MessageRequest> shown;
    QList<MessageRequest> notices;
    QList<MsgButton> answers;
};

} // namespace kvr::test
