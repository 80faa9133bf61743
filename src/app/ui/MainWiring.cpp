#include "app/ui/MainWiring.h"

#include "app/AppState.h"
#include "app/ui/TMainForm.h"

#include <QAction>
#include <QKeyEvent>
#include <QTimer>

namespace kvr {

MainWiring::MainWiring(TMainForm &form) : QObject(&form), form_(form)
{
}

MainWiring::~MainWiring() = default;

void MainWiring::FormCreate()
{
    AppState &s = form_.context().state;
    s.DisplayFont = QFont(QStringLiteral("Courier New"), 8);
    form_.applyListAppearance();
}

void MainWiring::FormActivate()
{
    form_.GetEventsTimer->start();
}

void MainWiring::FormClose()
{
    form_.GetEventsTimer->stop();
}

bool MainWiring::FormKeyDown(QKeyEvent *)
{
    return false;
}

void MainWiring::toolbarShownChanged(bool)
{
}

} // namespace kvr
