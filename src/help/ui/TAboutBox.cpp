/*
 * Builds the borderless about box from labels at fixed positions and closes it on almost any
 * input. The constructor does the whole layout, taking its texts from AboutInfo and the data
 * folder from the caller. After that, a press on a link label is caught by eventFilter and opens
 * the browser, while other presses pass up through the child widgets to mousePressEvent, which
 * ends the dialog just as keyPressEvent does. showAbout wraps it all: it creates the box, centres
 * it and runs it modally.
 */
#include "help/ui/TAboutBox.h"

#include "help/AboutInfo.h"

#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>

namespace kvr {

namespace {

// Small drawn marks stand in for the two logos.
QPixmap drawLogo(const QString &letters, const QColor &colour, QSize size)
{
    QPixmap pixmap(size);
    // A new QPixmap has undefined content. White matches the logo panel, so the corners outside
    // the rounded shape disappear into it.
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 6, 6);
    painter.fillPath(path, colour);
    QFont font = painter.font();
    font.setBold(true);
    // Sized in pixels from the mark's height, 20 for a 40 pixel mark, so the letters keep their
    // proportion at any screen resolution.
    font.setPixelSize(size.height() / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, letters);
    return pixmap;
}

// The parent owns the label and deletes it, so the pointers kept in the box need no clean-up.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, QRect geometry,
                  bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPointSize(8);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// Changes only the look; the click itself comes from the event filter the constructor installs.
void makeLink(QLabel *label)
{
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent, const QString &dataFolder) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setFixedSize(ClientWidth, ClientHeight);

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel->setLineWidth(2);
    // Covers the whole client area, so mouse presses land on child widgets first and reach the box
    // only by being passed up.
    Panel->setGeometry(0, 0, ClientWidth, ClientHeight);

    LogoPanel = new QFrame(Panel);
    LogoPanel->setObjectName(QStringLiteral("LogoPanel"));
    LogoPanel->setGeometry(6, 6, ClientWidth - 12, 52);
    LogoPanel->setAutoFillBackground(true);
    QPalette white = LogoPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    LogoPanel->setPalette(white);

    OstrelLogo = new QLabel(LogoPanel);
    OstrelLogo->setObjectName(QStringLiteral("OstrelLogo"));
    OstrelLogo->setPixmap(drawLogo(QStringLiteral("O"), QColor(0x1F, 0x4E, 0x8C), QSize(40, 40)));
    OstrelLogo->setGeometry(8, 6, 40, 40);
    CalvexLogo = new QLabel(LogoPanel);
    CalvexLogo->setObjectName(QStringLiteral("CalvexLogo"));
    CalvexLogo->setPixmap(drawLogo(QStringLiteral("KVR"), QColor(0xC0, 0x30, 0x30), QSize(110, 40)));
    // The logo panel is 187 wide, so the mark starts at 69 and ends at 179, leaving the same 8
    // pixel margin as on the left.
    CalvexLogo->setGeometry(LogoPanel->width() - 118, 6, 110, 40);

    const int w = ClientWidth - 12;
    TitleLabel1 = makeLabel(Panel, QStringLiteral("TitleLabel1"), QStringLiteral("Calvex Event Logger"),
                            QRect(6, 62, w, 16), true);
    TitleLabel2 = makeLabel(Panel, QStringLiteral("TitleLabel2"), QStringLiteral("software for the KVR1"),
                            QRect(6, 78, w, 16), true);
    VersionLabel = makeLabel(Panel, QStringLiteral("VersionLabel"),
                             AboutInfo::versionLabelText(AboutInfo::fileVersion()), QRect(6, 96, w, 16));
    ForUpdatesLabel = makeLabel(Panel, QStringLiteral("ForUpdatesLabel"),
                                QStringLiteral("Check for the latest version at"), QRect(6, 116, w, 16));
    CalvexWebsiteLabel = makeLabel(Panel, QStringLiteral("CalvexWebsiteLabel"), AboutInfo::productHost(),
                                   QRect(6, 132, w, 16));
    CompanyLabel = makeLabel(Panel, QStringLiteral("CompanyLabel"), AboutInfo::companyName(),
                             QRect(6, 154, w, 16), true);
    CopyrightLabel =
        makeLabel(Panel, QStringLiteral("CopyrightLabel"), AboutInfo::legalNotice(), QRect(6, 170, w, 36));
    CopyrightLabel->setWordWrap(true);
    OstrelWebsiteLabel =
        makeLabel(Panel, QStringLiteral("OstrelWebsiteLabel"), AboutInfo::makerHost(), QRect(6, 208, w, 16));
    // Starts at 228 and is 42 high, so it ends at 270, 6 pixels above the bottom of the 276 pixel
    // box. It stays blank when no folder is given, and the box keeps its height.
    DataFolderLabel = makeLabel(Panel, QStringLiteral("DataFolderLabel"), QString(),
                                QRect(6, 228, w, DataFolderHeight - 2));
    DataFolderLabel->setWordWrap(true);
    if (!dataFolder.isEmpty()) {
        // A long path is cut in the middle; the whole of it is in the tip.
        const QString native = QDir::toNativeSeparators(dataFolder);
        // Measured with the label's own font, so this has to follow makeLabel, which sets it. The
        // limit is 4 pixels below the label width, so that the path fits on its one line.
        const QString shown = DataFolderLabel->fontMetrics().elidedText(native, Qt::ElideMiddle, w - 4);
        DataFolderLabel->setText(QStringLiteral("Data folder:\n") + shown);
        DataFolderLabel->setToolTip(native);
    }
    for (QLabel *link : {CalvexWebsiteLabel, OstrelWebsiteLabel}) {
        makeLink(link);
        link->installEventFilter(this);
    }
}

void TAboutBox::WebsiteLabelClick(QLabel *label)
{
    // The visible text is also the target, so a link label must hold a bare host name and nothing
    // else.
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + label->text()));
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == CalvexWebsiteLabel || watched == OstrelWebsiteLabel) &&
        event->type() == QEvent::MouseButtonPress) {
        // A press on a link opens it and must not reach the box, which would
        // close.
        WebsiteLabelClick(static_cast<QLabel *>(watched));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Qt passes a press that a child ignores on to its parent, and accepting it here ends that
// journey.
void TAboutBox::mousePressEvent(QMouseEvent *event)
{
    // Presses on the panels, the logos and the other labels end up here.
    event->accept();
    accept();
}

// The QDialog handler is not called, so Escape closes the box this way too and gives Accepted
// instead of Rejected.
void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    accept();
}

void TAboutBox::showAbout(QWidget *mainWindow, const QString &dataFolder)
{
    TAboutBox box(mainWindow, dataFolder);
    if (mainWindow) {
        // window() allows a child widget to be passed as well, and frameGeometry counts the title
        // bar and borders in the centring.
        const QRect main = mainWindow->window()->frameGeometry();
        // With the main window at left 100 and 800 wide, the box goes to 100 + (800 - 199) / 2 =
        // 400. If the main window is narrower than the box the offset turns negative, and max
        // keeps the position from going below 0.
        box.move(std::max(0, main.left() + (main.width() - box.width()) / 2),
                 std::max(0, main.top() + (main.height() - box.height()) / 2));
    }
    // Blocks until the box is closed; box lives on the stack and takes its child widgets with it
    // on return.
    box.exec();
}

} // namespace kvr
