#pragma once
#include <QObject>

class QKeyEvent;

namespace kvr {

class TMainForm;

// Connects the main window's menus, toolbar and timers to the subsystems'
// handlers and runs the start-up and shut-down steps in their order. It owns
// the subsystems' objects for the life of the window.
class MainWiring : public QObject {
    Q_OBJECT
public:
    explicit MainWiring(TMainForm &form);
    ~MainWiring() override;

    void FormCreate();
    void FormActivate();
    void FormClose();
    bool FormKeyDown(QKeyEvent *event);
    void toolbarShownChanged(bool shown);

private:
    TMainForm &form_;
};

} // namespace kvr
