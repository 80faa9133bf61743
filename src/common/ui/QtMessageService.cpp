/*
 * Shows the program's messages in Qt boxes, in two ways that share the text and icon conversion.
 * show blocks until the operator answers and translates the button back into the program's own
 * value. notice returns at once and keeps a single open box for each title and text, counting
 * repeats in it instead of stacking up boxes.
 */
#include "common/ui/QtMessageService.h"

#include <QMessageBox>
#include <QTime>

namespace kvr {

namespace {

// Texts of the program use CR as their line break.
QString boxText(const QString &text)
{
    QString shown = text;
    // The pairs go first; otherwise the CR of each CR LF would become a second line break.
    return shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtMessageService::notice(const MessageRequest &request)
{
    // Creates an empty entry for a new message. Closing a box deletes it and so clears the entry's
    // pointer, which means the same message later gets a new box and counts from 1 again.
    Notice &n = m_notices[request.title + QLatin1Char('\n') + request.text];
    if (!n.box) {
        // Modeless, and shown without taking the focus from whatever the
        // operator is doing; it goes when he closes it.
        n.count = 0;
        n.box = new QMessageBox(boxIcon(request.icon), request.title, boxText(request.text), QMessageBox::Ok,
                                m_parent.data());
        n.box->setWindowModality(Qt::NonModal);
        n.box->setAttribute(Qt::WA_DeleteOnClose);
        n.box->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    ++n.count;
    // The first showing has the plain text; the third one ends in "(3 times, the last at ...)"
    // with the current time.
    if (n.count > 1) {
        n.box->setText(boxText(request.text) + QStringLiteral("\n\n(%1 times, the last at %2)")
                                                   .arg(n.count)
                                                   .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    }
    n.box->show();
    n.box->raise();
}

MsgButton QtMessageService::show(const MessageRequest &request)
{
    QMessageBox box(m_parent.data());
    box.setWindowTitle(request.title);
    box.setText(boxText(request.text));
    box.setIcon(boxIcon(request.icon));
    struct Map {
        MsgButton ours;
        QMessageBox::StandardButton qt;
    };
    // One table serves the buttons offered, the default button and the translation of the result,
    // so a new button needs only a new row.
    static constexpr Map map[] = {{MsgOk, QMessageBox::Ok},
                                  {MsgYes, QMessageBox::Yes},
                                  {MsgNo, QMessageBox::No},
                                  {MsgCancel, QMessageBox::Cancel}};
    QMessageBox::StandardButtons buttons;
    for (const Map &m : map) {
        if (request.buttons & m.ours)
            buttons |= m.qt;
    }
    box.setStandardButtons(buttons);
    for (const Map &m : map) {
        if (m.ours == request.defaultButton)
            box.setDefaultButton(m.qt);
    }
    const int result = box.exec();
    for (const Map &m : map) {
        if (m.qt == result)
            return m.ours;
    }
    // If the result matches no button in the table, the most cautious choice offered is returned:
    // Cancel, then No, and OK only when neither was there.
    return (request.buttons & MsgCancel) ? MsgCancel : (request.buttons & MsgNo) ? MsgNo : MsgOk;
}

} // namespace kvr
