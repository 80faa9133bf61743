#pragma once
#include <QDialog>

class QFrame;
class QLabel;

namespace kvr {

// The about box: title, version, legal notice, two web links and the data
// folder in use. Borderless; a click anywhere but on a link, or any key,
// closes it.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // `dataFolder`: the folder of KVR.INI, KVR.DAT and the logs (not shown when empty).
    explicit TAboutBox(QWidget *parent = nullptr, const QString &dataFolder = {});

    static constexpr int ClientWidth = 199;
    // Room below the legal notice for the data folder.
    static constexpr int DataFolderHeight = 44;
    static constexpr int ClientHeight = 232 + DataFolderHeight;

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
    QLabel *DataFolderLabel;

    // Opens "http://" + the label's text in the browser; the box stays open.
    void WebsiteLabelClick(QLabel *label);

    // "&About...": shows the box modally, centred over the main window.
    static void showAbout(QWidget *mainWindow, const QString &dataFolder = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace kvr
