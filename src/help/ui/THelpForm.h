#pragma once
#include <QPointer>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace kvr {

// The help window: the program's help pages in a browser with Contents, Back
// and Forward. There is at most one; the main window closes it at exit.
class THelpForm : public QWidget {
    Q_OBJECT
public:
    // Opens (or raises) the help window at the table of contents or at a
    // topic such as "GettingStarted.htm". owner is the window asking; while a
    // modal dialog is open the help window belongs to it so it can be used.
    static THelpForm *showContents(QWidget *owner = nullptr);
    static THelpForm *showTopic(const QString &topic, QWidget *owner = nullptr);
    // Closes the help window if one is open.
    static void closeAll();
    static THelpForm *instance();

    QTextBrowser *HelpBrowser;
    QToolButton *ContentsButton;
    QToolButton *BackButton;
    QToolButton *ForwardButton;

    void openTopic(const QString &topic);

private:
    explicit THelpForm(QWidget *parent);
    static QPointer<THelpForm> m_instance;
};

} // namespace kvr
