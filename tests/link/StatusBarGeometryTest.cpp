/*
 * Checks the drawing and hit-test arithmetic of the status bar without opening a window. Plain
 * rectangles, positions and strings go into the StatusBarGeometry functions, and the results are
 * compared with pixels worked out by hand. The tests share no state, so their order does not
 * matter.
 */
#include "link/StatusBarGeometry.h"

#include <gtest/gtest.h>

using namespace kvr;

namespace {

TEST(StatusBarGeometry, ActivityFigure)
{
    // The expected centre is 7 pixels right of and below the panel's corner, and the four rim
    // points are 6 pixels from that centre.
    const QRect panel(1000, 2, 18, 18);
    const QPoint centre(1007, 9);
    const QPoint top(1007, 3), right(1013, 9), bottom(1007, 15), left(1001, 9);

    // 0: a single line upwards.
    EXPECT_EQ(StatusBarGeometry::activityFigure(panel, 0), QPolygon({centre, top}));

    // 10: the right half, from 12 o'clock round to 6 o'clock.
    const QPolygon half = StatusBarGeometry::activityFigure(panel, 10);
    // A full turn has 20 steps, so half a turn is the centre plus the rim points of steps 0 to 10:
    // 1 + 11 = 12. Step n sits at index n + 1, which puts the quarter turn, step 5, at index 6.
    ASSERT_EQ(half.size(), 12);
    EXPECT_EQ(half.at(0), centre);
    EXPECT_EQ(half.at(1), top);
    EXPECT_EQ(half.at(6), right);
    EXPECT_EQ(half.at(11), bottom);
    for (int i = 1; i < half.size(); ++i)
        EXPECT_GE(half.at(i).x(), centre.x());

    // 20: the whole disc; 30: the left half, from 6 o'clock back to 12.
    const QPolygon full = StatusBarGeometry::activityFigure(panel, 20);
    ASSERT_EQ(full.size(), 22);
    EXPECT_EQ(full.at(1), full.at(21));
    EXPECT_EQ(full.at(16), left);
    const QPolygon leftHalf = StatusBarGeometry::activityFigure(panel, 30);
    ASSERT_EQ(leftHalf.size(), 12);
    EXPECT_EQ(leftHalf.at(1), bottom);
    EXPECT_EQ(leftHalf.at(6), left);
    EXPECT_EQ(leftHalf.at(11), top);
    // Above 20 the figure runs from step k - 20 to step 20, so 39 leaves steps 19 and 20 and the
    // centre.
    EXPECT_EQ(StatusBarGeometry::activityFigure(panel, 39).size(), 3);

    for (int k : {-1, 40, 99})
        EXPECT_TRUE(StatusBarGeometry::activityFigure(panel, k).isEmpty()) << k;
    EXPECT_EQ(StatusBarGeometry::activityValue(QStringLiteral("20")), 20);
    EXPECT_EQ(StatusBarGeometry::activityValue(QStringLiteral("x")), 0);
    EXPECT_EQ(StatusBarGeometry::activityValue(QString()), 0);
}

TEST(StatusBarGeometry, HitTestsUseStatusBarCoordinates)
{
    // The borders fall at 870, 870 + 80 = 950 and 950 + 60 = 1010. A border pixel belongs to
    // neither panel, so the hits are 871 to 949 and 951 to 1009.
    const StatusBarGeometry::Widths w{870, 80, 60};
    struct Case {
        int x;
        bool connection;
        bool port;
    } const cases[] = {
        {870, false, false}, {871, true, false},  {949, true, false},   {950, false, false},
        {951, false, true},  {1009, false, true}, {1010, false, false}, {10, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StatusBarGeometry::overConnectionPanel(c.x, w), c.connection) << c.x;
        EXPECT_EQ(StatusBarGeometry::overPortPanel(c.x, w), c.port) << c.x;
    }
}

TEST(StatusBarGeometry, ConnectionTextDrawing)
{
    const QString online = QStringLiteral("ONLINE");
    const QString offline = QStringLiteral("OFFLINE");
    EXPECT_TRUE(StatusBarGeometry::drawsConnectionText(online, true));
    EXPECT_TRUE(StatusBarGeometry::drawsConnectionText(offline, false));
    EXPECT_FALSE(StatusBarGeometry::drawsConnectionText(offline, true));
    EXPECT_EQ(StatusBarGeometry::connectionTextColour(online), QColor(0, 128, 0));
    EXPECT_EQ(StatusBarGeometry::connectionTextColour(offline), QColor(255, 0, 0));
    // Odd leftovers are cut: (80 - 41) / 2 gives 19 and (18 - 13) / 2 gives 2, hence 870 + 19 and
    // 2 + 2.
    EXPECT_EQ(StatusBarGeometry::centredText(QRect(870, 2, 80, 18), QSize(41, 13)), QPoint(889, 4));
}

} // namespace
