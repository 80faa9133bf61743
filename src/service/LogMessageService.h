#pragma once
#include "common/MessageService.h"

namespace kvr {

// The message seam of the unattended collector: every box the window would
// show becomes one log line, and nothing waits. A question takes its
// default answer, which for every destructive question is No.
class LogMessageService final : public MessageService {
public:
    MsgButton show(const MessageRequest &request) override;
    void notice(const MessageRequest &request) override;
};

} // namespace kvr
