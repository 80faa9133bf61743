#include "help/ui/THelpForm.h"

#include "help/HelpPages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace kvr {

QPointer<THelpForm> THelpForm::m_instance;

THelpForm::THelpForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("THelpForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Calvex Event Logger Help"));
    resize(720, 560);

    HelpBrowser = new QTextBrowser(this);
    HelpBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    // Pages link only to each other; nothing is fetched from outside.
    HelpBrowser->setOpenExternalLinks(false);
    HelpBrowser->setOpenLinks(true);

    auto makeButton = [this](const QString &name, const QString &text) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return button;
    };
    ContentsButton = makeButton(QStringLiteral("ContentsButton"), QStringLiteral("&Contents"));
    BackButton = makeButton(QStringLiteral("BackButton"), QStringLiteral("&Back"));
    ForwardButton = makeButton(QStringLiteral("ForwardButton"), QStringLiteral("&Forward"));
    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(ContentsButton);
    bar->addWidget(BackButton);
    bar->addWidget(ForwardButton);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(HelpBrowser, 1);

    connect(ContentsButton, &QToolButton::clicked, this, [this] { openTopic(HelpPages::Contents); });
    connect(BackButton, &QToolButton::clicked, HelpBrowser, &QTextBrowser::backward);
    connect(ForwardButton, &QToolButton::clicked, HelpBrowser, &QTextBrowser::forward);
    connect(HelpBrowser, &QTextBrowser::backwardAvailable, BackButton, &QToolButton::setEnabled);
    connect(HelpBrowser, &QTextBrowser::forwardAvailable, ForwardButton, &QToolButton::setEnabled);
    connect(HelpBrowser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = HelpBrowser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Calvex Event Logger Help")
                                       : QStringLiteral("Calvex Event Logger Help - ") + title);
    });
}

void THelpForm::openTopic(const QString &topic)
{
    HelpBrowser->setSource(HelpPages::topicUrl(topic), QTextDocument::HtmlResource);
}

THelpForm *THelpForm::instance()
{
    return m_instance.data();
}

THelpForm *THelpForm::showTopic(const QString &topic, QWidget *owner)
{
    // The help window belongs to the main window, whoever asks for it: a
    // dialog that opens it may close long before the reader does.
    QWidget *home = owner ? owner->window() : nullptr;
    while (home && home->parentWidget())
        home = home->parentWidget()->window();
    if (!m_instance)
        m_instance = new THelpForm(home);
    else if (home && m_instance->parentWidget() != home)
        m_instance->setParent(home, Qt::Window);
    m_instance->openTopic(topic);
    m_instance->show();
    // While a modal dialog is open, the help window stands on it (a
    // transient child of the dialog), so the dialog does not block it and it
    // stays on top; the link goes with the dialog's window.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_instance) {
        if (QWindow *helpWindow = m_instance->windowHandle())
            helpWindow->setTransientParent(modal->windowHandle());
    }
    m_instance->raise();
    m_instance->activateWindow();
    return m_instance.data();
}

THelpForm *THelpForm::showContents(QWidget *owner)
{
    return showTopic(HelpPages::Contents, owner);
}

void THelpForm::closeAll()
{
    if (m_instance)
        m_instance->close();
}

} // namespace kvr
