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
    // topic such as "GettingStarted.htm". owner is the window asking; the help
    // window belongs to the main window above it and outlives any dialog, and
    // while a modal dialog is open it stands on top of it and stays usable.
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
