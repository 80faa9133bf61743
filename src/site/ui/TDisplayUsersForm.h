#pragma once
#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/MessageService.h"
#include "site/SiteData.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QTreeView;
class QWidget;

namespace kvr {

class TEditUserForm;
class UserFiles;
class UserUpdate;
class UsersModel;

// The users window: all 800 slots with their names, codes and door modes,
// sortable by any column, with the user editor, delete, and the File menu's
// listing, CSV export and import and printout.
class TDisplayUsersForm : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // The "UpdateControllersChecked" setting of the editor's check box.
        std::function<bool()> readUpdateControllersChecked;
        std::function<void(bool)> writeUpdateControllersChecked;
        // "SavePath" written to the settings file at once.
        std::function<void()> writeSavePath;
        // "&Print Users" with the window's rows in their order, and "P&rinter Setup".
        std::function<void(const UsersModel &, QWidget *window)> printUsers;
        std::function<void(QWidget *window)> printerSetup;
        // Tests answer the editor without showing it: returns whether it was
        // OK, and fills in the values it would have given.
        std::function<bool(TEditUserForm &editor)> runEditor;
    };

    TDisplayUsersForm(AppState &state, SiteData &site, MessageService &messages, FileDialogs &dialogs,
                      UserUpdate &update, Hooks hooks, QWidget *parent = nullptr);
    ~TDisplayUsersForm() override;

    QMenuBar *MainMenu;
    QMenu *FileMenu;
    QAction *SaveMenuItem;
    QAction *ExportMenuItem;
    QAction *ImportMenuItem;
    QAction *PrintMenuItem;
    QAction *PrinterSetupMenuItem;
    QAction *CloseMenuItem;
    QTreeView *UsersListView;
    QWidget *ButtonPanel;
    QPushButton *EditButton;
    QPushButton *NewButton;
    QPushButton *DeleteButton;
    QPushButton *CloseButton;
    QMenu *UsersPopupMenu;
    QAction *EditMenuItem;
    QAction *DeleteMenuItem;

    UsersModel *model() const { return m_model; }
    int selectedSlot() const;
    void selectSlot(int slot);

    void EditMenuItemClick();
    void DeleteMenuItemClick();
    void NewUserButtonClick();
    void UsersListViewColumnClick(int column);
    void ButtonPanelResize();
    void SaveMenuItemClick();
    void ExportMenuItemClick();
    void ImportMenuItemClick();
    void PrintMenuItemClick();
    void PrinterSetupMenuItemClick();

    // Window and column sizes back into AppState (also done on closing).
    void storeGeometry();

    // Builds the window over owner, shows it modally and keeps its geometry.
    static void run(AppState &state, SiteData &site, MessageService &messages, FileDialogs &dialogs,
                    UserUpdate &update, Hooks hooks, QWidget *owner);

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void editSelected();
    void deleteSelected();
    void UsersListViewSelectItem();
    void applyDeleteRule();
    void popupForKeyboard();
    void setCommandRunning(bool running);
    void applyStoredGeometry();
    void backToList();

    AppState &m_state;
    SiteData &m_site;
    MessageService &m_messages;
    UserUpdate &m_update;
    Hooks m_hooks;
    UsersModel *m_model;
    std::unique_ptr<UserFiles> m_files;
};

} // namespace kvr
