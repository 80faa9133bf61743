/*
 * Turns a MessageRequest into a QMessageBox, waits for the answer and returns it as a MsgButton.
 * One table, map, serves for picking the buttons, setting the default and translating the result
 * back, so a new button needs only one more entry there.
 */
#include "app/ui/QtMessageService.h"

#include <QMessageBox>

namespace kvr {

MsgButton QtMessageService::show(const MessageRequest &request)
{
    QMessageBox box(m_parent.data());
    box.setWindowTitle(request.title);
    // Texts of the program use CR as their line break.
    QString text = request.text;
    // CR LF goes first: replacing the single CR first would leave two line breaks for each pair.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    switch (request.icon) {
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::None:
        break;
    }
    struct Map {
        MsgButton ours;
        QMessageBox::StandardButton qt;
    };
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
    // Reached when the result matches no entry of map; the answer is then cancel if offered, else
    // no if offered, else ok.
    return (request.buttons & MsgCancel) ? MsgCancel : (request.buttons & MsgNo) ? MsgNo : MsgOk;
}

} // namespace kvr
