#pragma once
#include "common/AppState.h"
#include "site/SiteData.h"

#include <QDialog>

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QTreeView;

namespace kvr {

class ControllerTransfers;
class ControllersModel;
class MessageService;
class TEditControllerForm;

// The controllers window: the eight slots as rows No/Type/Door 1/Door 2,
// with Edit for any slot and Upload from / Reprogram for a configured slot
// while the logger is online. An edited slot is sent to the logger while
// online and saved in any case.
class TDisplayControllersForm : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> saveSiteData;
        // The editor's send box, kept in the settings file.
        std::function<bool()> readSendSettingsChecked;
        std::function<void(bool)> writeSendSettingsChecked;
    };
    // Runs the editor modally and returns its result; tests answer it
    // without showing it.
    using EditorRunner = std::function<int(TEditControllerForm &)>;

    TDisplayControllersForm(AppState &state, SiteData &site, MessageService &messages,
                            ControllerTransfers &transfers, Hooks hooks, QWidget *parent = nullptr);

    void setEditorRunner(EditorRunner runner) { m_runEditor = std::move(runner); }

    // The door roles window of the reports, over the controllers window; set
    // by the program's wiring (the reports stand above the controllers).
    // Without it the window has no "Door Roles" button.
    static inline std::function<void(QWidget *window)> doorRolesWindow;

    QTreeView *ControllersList;
    QWidget *ButtonPanel;
    QPushButton *UploadFromButton;
    QPushButton *ReprogramButton;
    QPushButton *EditButton;
    QPushButton *DoorRolesButton;
    QPushButton *CloseButton;
    QMenu *ControllersPopupMenu;
    QAction *EditMenuItem;
    QAction *UploadFromMenuItem;
    QAction *ReprogramMenuItem;

    ControllersModel *model() const { return m_model; }
    int selectedSlot() const; // 0..7, or -1
    void selectRow(int row);
    bool popupAllowed() const { return m_popupAllowed; }

    void EditButtonClick();
    void UploadFromButtonClick();
    void ReprogramButtonClick();
    void FormResize();
    // The connection changed while the window is open.
    void SetLoggerOnline(bool online);

    void storeGeometry();
    void done(int result) override;

    // Builds the window, shows it modally over owner and keeps its geometry.
    static void run(AppState &state, SiteData &site, MessageService &messages, ControllerTransfers &transfers,
                    Hooks hooks, QWidget *owner,
                    const std::function<void(TDisplayControllersForm *)> &opened = {});

    static constexpr int ButtonGap = 17;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void editSelected();
    void uploadSelected();
    void reprogramSelected();
    int selectedRow() const;
    void applyEnablingRule();
    void popupForKeyboard();
    void setPanelEnabled(bool enabled);

    AppState &m_state;
    SiteData &m_site;
    MessageService &m_messages;
    ControllerTransfers &m_transfers;
    Hooks m_hooks;
    EditorRunner m_runEditor;
    ControllersModel *m_model;
    bool m_popupAllowed = true;
    bool m_operationRunning = false;
    bool m_loggerOnline; // as the connection last told it
};

} // namespace kvr
