#pragma once
#include "common/MessageService.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QMessageBox;

namespace kvr {

// The real message boxes, owned by the main window once it exists.
class QtMessageService final : public MessageService {
public:
    void setParent(QWidget *parent) { m_parent = parent; }
    MsgButton show(const MessageRequest &request) override;
    void notice(const MessageRequest &request) override;

private:
    struct Notice {
        QPointer<QMessageBox> box;
        int count = 0;
    };
    QPointer<QWidget> m_parent;
    QHash<QString, Notice> m_notices; // by title and text
};

} // namespace kvr
