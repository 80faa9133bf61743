#pragma once
#include "app/MessageService.h"

#include <QPointer>
#include <QWidget>

namespace kvr {

// The real message boxes, owned by the main window once it exists.
class QtMessageService final : public MessageService {
public:
    void setParent(QWidget *parent) { m_parent = parent; }
    MsgButton show(const MessageRequest &request) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace kvr
