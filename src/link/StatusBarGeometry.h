#pragma once
#include <QColor>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

namespace kvr {

// The drawing and hit-test rules of the status bar's panels 1 to 3, in the
// status bar's own coordinates, so the window only paints and forwards clicks.
class StatusBarGeometry {
public:
    struct Widths {
        int panel0 = 0;
        int panel1 = 0;
        int panel2 = 0;
    };

    // A double click strictly inside panel 1 (the connection text).
    static bool overConnectionPanel(int x, const Widths &widths);
    // A click strictly inside panel 2 (the port name).
    static bool overPortPanel(int x, const Widths &widths);

    // Text position centred with integer halves.
    static QPoint centredText(const QRect &panel, const QSize &text);

    // Panel 1: "ONLINE" in green; anything else in red, blank in the blink phase.
    static bool drawsConnectionText(const QString &text, bool offlineBlink);
    static QColor connectionTextColour(const QString &text);
    static QColor activityColour() { return QColor(0, 0, 255); }

    // Panel 3: the activity counter k (the panel's text, 0 when not a number)
    // as a sector of a disc of radius 6 around (left + 7, top + 7): the centre,
    // then outline points walked clockwise from 12 o'clock in 20 steps. Up to
    // 20 it fills (0 is a line upwards, 20 the whole disc), from 21 to 39 it
    // empties the same way round; other values give an empty polygon.
    static QPolygon activityFigure(const QRect &panel, int k);
    static int activityValue(const QString &text);
};

} // namespace kvr
