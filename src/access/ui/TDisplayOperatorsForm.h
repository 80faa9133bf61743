#pragma once
#include "common/AppState.h"
#include "common/MessageService.h"
#include "site/SiteData.h"

#include <QDialog>

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QTreeView;
class QWidget;

namespace kvr {

class OperatorsModel;

// The operators window: the operator list as rows No/Name/Level, with New,
// Edit and Delete under the level rule of the logged-in operator. Every
// stored change is written at once through the save callback.
class TDisplayOperatorsForm : public QDialog {
    Q_OBJECT
public:
    // Runs the operator editor on AppState::EditedOperator with a caption and
    // stores the fields on OK; returns whether it was OK.
    using EditorRunner = std::function<bool(const QString &caption)>;

    TDisplayOperatorsForm(AppState &state, SiteData &site, MessageService &messages,
                          std::function<void()> save, QWidget *parent = nullptr);

    // Tests answer the editor without showing it.
    void setEditorRunner(EditorRunner runner) { m_runEditor = std::move(runner); }

    QTreeView *OperatorsList;
    QWidget *ButtonPanel;
    QPushButton *NewButton;
    QPushButton *EditButton;
    QPushButton *DeleteButton;
    QPushButton *CloseButton;
    QMenu *OperatorPopupMenu;
    QAction *EditMenuItem;
    QAction *DeleteMenuItem;

    OperatorsModel *model() const { return m_model; }
    // The operator of the selected row, or nullptr.
    Operator *selectedOperator() const;
    void selectRow(int row);

    void NewButtonClick();
    void EditButtonClick();
    void DeleteButtonClick();
    void FormResize();

    // Window and column sizes back into AppState (also done on closing).
    void storeGeometry();

    // Builds the window, shows it modally over owner and keeps its geometry.
    static void run(AppState &state, SiteData &site, MessageService &messages, std::function<void()> save,
                    QWidget *owner);

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int selectedRow() const;
    void applyEnablingRule();
    void popupForKeyboard();
    void save();

    AppState &m_state;
    SiteData &m_site;
    MessageService &m_messages;
    std::function<void()> m_save;
    EditorRunner m_runEditor;
    OperatorsModel *m_model;
};

} // namespace kvr
