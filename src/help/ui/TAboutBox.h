#pragma once
#include <QDialog>

class QFrame;
class QLabel;

namespace kvr {

// The about box: title, version, legal notice and two web links. Borderless;
// a click anywhere but on a link, or any key, closes it.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    static constexpr int ClientWidth = 199;
    static constexpr int ClientHeight = 232;

    QFrame *Panel;
    QFrame *LogoPanel;
    QLabel *OstrelLogo;
    QLabel *CalvexLogo;
    QLabel *TitleLabel1;
    QLabel *TitleLabel2;
    QLabel *VersionLabel;
    QLabel *ForUpdatesLabel;
    QLabel *CalvexWebsiteLabel;
    QLabel *CompanyLabel;
    QLabel *CopyrightLabel;
    QLabel *OstrelWebsiteLabel;

    // Opens "http://" + the label's text in the browser; the box stays open.
    void WebsiteLabelClick(QLabel *label);

    // "&About...": shows the box modally, centred over the main window.
    static void showAbout(QWidget *mainWindow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace kvr
