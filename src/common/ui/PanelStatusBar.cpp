/*
 * Draws four panels side by side and passes mouse actions on as signals. The widths array drives
 * the layout: panelRect adds it up to place a panel, and painting and partial updates both use
 * that rectangle. A resize recomputes panel 0, but setPanelWidth does not, so statusBarResize has
 * to follow it for the row to fit the bar again.
 */
#include "common/ui/PanelStatusBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace kvr {

PanelStatusBar::PanelStatusBar(QWidget *parent) : QWidget(parent)
{
    m_texts.resize(PanelCount);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("StatusBar"));
}

QSize PanelStatusBar::sizeHint() const
{
    // Panel 0 gives way first, so the bar never asks for more than the window has.
    return {m_widths[1] + m_widths[2] + m_widths[3], fontMetrics().height() + 8};
}

void PanelStatusBar::setPanelText(int panel, const QString &text)
{
    if (m_texts[panel] == text)
        return;
    m_texts[panel] = text;
    update(panelRect(panel));
}

void PanelStatusBar::setPanelWidth(int panel, int width)
{
    m_widths[size_t(panel)] = width;
    update();
}

// With widths 870, 80, 60 and 18, panel 2 starts at 950 and is 60 wide.
QRect PanelStatusBar::panelRect(int panel) const
{
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += m_widths[size_t(i)];
    return {left, 0, m_widths[size_t(panel)], height()};
}

void PanelStatusBar::statusBarResize()
{
    // A bar 1000 wide with 158 for the others gives panel 0 842; at 100 it gets 0 and the others
    // run past the right edge.
    const int others = m_widths[1] + m_widths[2] + m_widths[3];
    m_widths[0] = width() < others ? 0 : width() - others;
    update();
}

void PanelStatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    statusBarResize();
}

void PanelStatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (int i = 0; i < PanelCount; ++i) {
        const QRect r = panelRect(i);
        if (r.width() <= 0)
            continue;
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = r.adjusted(1, 1, -1, -1);
        frame.frameShape = QFrame::Panel;
        frame.state |= QStyle::State_Sunken;
        frame.lineWidth = 1;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
        const QRect inner = r.adjusted(2, 2, -2, -2);
        // Saving and restoring keeps the clip, and any pen or font drawPanel sets, from carrying
        // over into the next panel.
        p.save();
        p.setClipRect(inner);
        if (i == 0 || !drawPanel)
            p.drawText(inner.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_texts[i]);
        else
            drawPanel(p, i, inner);
        p.restore();
    }
}

void PanelStatusBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_EMIT doubleClicked(event->position().toPoint());
}

// Qt also sends a release after a double click, so doubleClicked is followed by this signal.
void PanelStatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    Q_EMIT mouseReleased(event->button(), event->position().toPoint());
}

} // namespace kvr
