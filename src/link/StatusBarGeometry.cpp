/*
 * Works out, from plain numbers and text alone, which status-bar panel a click hit, where a text
 * starts and how the activity disc is outlined, so every result depends just on the arguments.
 */
#include "link/StatusBarGeometry.h"

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

constexpr int Radius = 6;
constexpr int Steps = 20;

// Sine gives x and cosine gives y, so step 0 is at 12 o'clock; y is subtracted because it grows
// downwards on screen. Step 5 is 90 degrees, six pixels right of the centre.
QPoint outlinePoint(const QPoint &centre, int step)
{
    const double angle = 2.0 * std::numbers::pi * step / Steps;
    return {centre.x() + static_cast<int>(std::lround(Radius * std::sin(angle))),
            centre.y() - static_cast<int>(std::lround(Radius * std::cos(angle)))};
}

} // namespace

bool StatusBarGeometry::overConnectionPanel(int x, const Widths &widths)
{
    return x > widths.panel0 && x < widths.panel0 + widths.panel1;
}

bool StatusBarGeometry::overPortPanel(int x, const Widths &widths)
{
    const int left = widths.panel0 + widths.panel1;
    return x > left && x < left + widths.panel2;
}

QPoint StatusBarGeometry::centredText(const QRect &panel, const QSize &text)
{
    return {panel.left() + (panel.width() - text.width()) / 2,
            panel.top() + (panel.height() - text.height()) / 2};
}

bool StatusBarGeometry::drawsConnectionText(const QString &text, bool offlineBlink)
{
    return text == u"ONLINE"_s || !offlineBlink;
}

QColor StatusBarGeometry::connectionTextColour(const QString &text)
{
    return text == u"ONLINE"_s ? QColor(0, 128, 0) : QColor(255, 0, 0);
}

int StatusBarGeometry::activityValue(const QString &text)
{
    bool isNumber = false;
    const int k = text.toInt(&isNumber);
    return isNumber ? k : 0;
}

QPolygon StatusBarGeometry::activityFigure(const QRect &panel, int k)
{
    QPolygon figure;
    if (k < 0 || k > 2 * Steps - 1)
        return figure;
    const QPoint centre(panel.left() + 7, panel.top() + 7);
    // Up to 20 the sector starts at the top and its end moves; above that the end stays and the
    // start follows. For k = 25 it runs from step 5 to 20, for k = 39 from 19 to 20.
    const int first = k <= Steps ? 0 : k - Steps;
    const int last = k <= Steps ? k : Steps;
    figure << centre;
    for (int step = first; step <= last; ++step)
        figure << outlinePoint(centre, step);
    return figure;
}

} // namespace kvr
