/*
 * Shows how far a search has come and takes the operator's wish to stop it. Whoever runs the
 * search reports through setProgress(), polls cancelled() and takes the form down, because
 * reject() sets a flag and closes nothing. If the search runs on the GUI thread, it must let
 * events be processed between files, or neither the bar nor the button responds.
 */
#include "history/ui/TSearchingForm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

TSearchingForm::TSearchingForm(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(u"SearchingForm"_s);
    setWindowTitle(u"Searching for Events"_s);

    auto *panel = new QFrame(this);
    panel->setObjectName(u"SearchPanel"_s);
    panel->setFrameShape(QFrame::Box);
    // Without this the panel would not paint its own background colour.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1)); // pale yellow
    pal.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(pal);

    TitleLabel = new QLabel(u"Searching for Events"_s, panel);
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    TitleLabel->setFont(bold);
    TitleLabel->setAlignment(Qt::AlignCenter);
    ProgressLabel = new QLabel(u"Looking for log files"_s, panel);
    ProgressLabel->setAlignment(Qt::AlignCenter);
    ProgressBar = new QProgressBar(panel);
    ProgressBar->setRange(0, 0); // moving until the number of files is known
    ProgressBar->setTextVisible(false);
    CancelButton = new QPushButton(u"&Cancel"_s, panel);
    CancelButton->setObjectName(u"CancelButton"_s);
    CancelButton->setDefault(true);
    connect(CancelButton, &QPushButton::clicked, this, &TSearchingForm::reject);

    auto *button = new QHBoxLayout;
    button->addStretch();
    button->addWidget(CancelButton);
    button->addStretch();
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(24, 16, 24, 16);
    inner->addWidget(TitleLabel);
    inner->addWidget(ProgressLabel);
    inner->addWidget(ProgressBar);
    inner->addLayout(button);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    setFixedWidth(340);
}

void TSearchingForm::setProgress(int filesDone, int filesTotal)
{
    // A maximum of 0 would turn the bar back into the moving kind, so a total of 0 gives the range
    // 0 to 1. With 3 of 12 the bar is a quarter full.
    ProgressBar->setRange(0, qMax(1, filesTotal));
    ProgressBar->setValue(filesDone);
    ProgressLabel->setText(u"Reading file %1 of %2"_s.arg(filesDone).arg(filesTotal));
}

// The base class is deliberately not called, so the form stays visible. close() on the visible
// form also ends up here and is refused; hide(), accept() or destruction takes it down. The flag
// is not reset, so each search needs a new form.
void TSearchingForm::reject()
{
    // Escape and the button only ask the search to stop; the search closes
    // the splash itself.
    m_cancelled = true;
    CancelButton->setEnabled(false);
    ProgressLabel->setText(u"Stopping"_s);
}

} // namespace kvr
