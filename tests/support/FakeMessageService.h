#pragma once
#include "app/MessageService.h"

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
    QList<MessageRequest> shown;
    QList<MsgButton> answers;
};

} // namespace kvr::test
