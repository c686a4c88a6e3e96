// What the pane styles draw in the cases that matter: clamped points, surplus points after a
// layout change, limits outside the range, empty and failed readings, panes too small for
// their style, and ranges that cannot be divided.
#include "ChartsTestSupport.h"
#include "client/charts/PaneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using plat::RGB;

// The tests look for these exact values, so they must equal the colours the panes are drawn with.
// Red stands for a value in the high band, blue for the low band and green for one between the
// limits.
constexpr plat::COLORREF Red = RGB(250, 0, 0);
constexpr plat::COLORREF Blue = RGB(51, 107, 225);
constexpr plat::COLORREF Green = RGB(50, 205, 50);
constexpr plat::COLORREF ValueBoxGrey = RGB(90, 90, 90);

// QRgb and COLORREF store red and blue in opposite order, so the pixel is converted before it is
// compared. The position must lie inside the image.
plat::COLORREF At(const QImage& image, int x, int y) {
    return plat::FromQRgb(image.pixel(x, y));
}

// One exactly matching pixel is enough. The rectangle is cut to the image, so it may reach
// outside, and its right and bottom edges are excluded as in GDI.
bool AnyInRect(const QImage& image, const plat::Rect& r, plat::COLORREF colour) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, image.width()); ++x)
            if (At(image, x, y) == colour)
                return true;
    return false;
}

// The last text becomes the newest point, which is also why tests reach the newest through back(),
// while a painted pane has it at the front.
TimeDataList Readings(std::initializer_list<const char*> newestLast) {
    std::vector<std::string> values(newestLast.begin(), newestLast.end());
    return MakePoints(static_cast<int>(values.size()),
                      [&](int i) { return values[static_cast<std::size_t>(i)]; });
}

TEST_F(ChartFixture, TrendPointsAtTheRangeEdgesAreMarkedOutOfRange) {
    ChartWindow pane;
    PreparePane(pane, 101, 440, 300, Readings({"60", "0", "-4", "130", "120", "119.9"}));
    PaintPane(pane);
    struct Expect {
        int y;
        int out;
    };
    const plat::Rect plot = pane.m_plotRect;
    // With 2 pixels a unit, 119.9 lands at 270 - 239.8 = 30.2, the same pixel as the plot's top.
    // Only the flag separates it from the clamped 120 and 130. Values exactly on the minimum or
    // maximum count as out of range too.
    const Expect expected[] = {{TruncPixel(plot.bottom - 119.9 * 240 / 120), 0},
                               {plot.top, 1},
                               {plot.top, 1},
                               {plot.bottom, 1},
                               {plot.bottom, 1},
                               {plot.bottom - 120, 0}};
    ASSERT_EQ(pane.m_positioned.size(), 6u);
    int i = 0;
    for (const TimeData& p : pane.m_positioned) {
        EXPECT_EQ(p.m_y, expected[i].y) << i;
        EXPECT_EQ(p.m_outOfRange, expected[i].out) << i;
        // The distance is multiplied out from the right edge and truncated once, so rounding
        // errors do not add up along the line.
        EXPECT_EQ(p.m_x, TruncPixel(plot.right - i * pane.m_xStep)) << i;
        ++i;
    }
}

TEST_F(ChartFixture, SurplusPointsAfterALayoutChangeDropTheOldest) {
    ChartWindow pane;
    PreparePane(pane, 101, 440, 300, NumberedPoints(200), "1");
    ASSERT_EQ(pane.m_points.size(), 140u);
    SplitStyleTable[0] = "3";
    // The layout lowers the capacity to 60 but does not reload, so 140 points are still held when
    // painting starts. Painting has to trim them from the old end, leaving 200 down to 141.
    pane.LayoutLive(0, 0, 0, 440, 300);
    PaintPane(pane);
    ASSERT_EQ(pane.m_points.size(), 60u);
    EXPECT_EQ(pane.m_points.front().m_value, "200");
    EXPECT_EQ(pane.m_points.back().m_value, "141");
    EXPECT_EQ(pane.m_positioned.front().m_value, "200");
}

TEST_F(ChartFixture, ALowLimitBelowTheMinimumDrawsItsLineBelowThePlot) {
    ChartWindow pane;
    PreparePane(pane, 101, 440, 300, NumberedPoints(5));
    // Set after PreparePane so that it replaces the limit of 20 given there. The line belongs at
    // 270 + 5 * 2 = 280; the limit of 20 would be at 230, which the second probe covers.
    pane.m_setting.m_lowLimit = -5; // 10 pixels below the plot's bottom at 270
    const QImage image = PaintPane(pane);
    EXPECT_TRUE(AnyInRect(image, plat::Rect(100, 279, 110, 282), Blue));
    EXPECT_FALSE(AnyInRect(image, plat::Rect(100, 225, 110, 235), Blue)); // not at 20's place
}

TEST_F(ChartFixture, EveryBarIsShadedFromItsColourToWhite) {
    ChartWindow pane;
    PreparePane(pane, 102, 440, 300, Readings({"60"}), "3"); // a step of 6 pixels
    const QImage image = PaintPane(pane);
    const TimeData& p = pane.m_positioned.front();
    // The probes sit 5 pixels below the bar's top: one on its middle column, which has the full
    // colour, and one 2 pixels aside, where the shading must have begun.
    EXPECT_EQ(At(image, p.m_x, p.m_y + 5), Green);
    EXPECT_NE(At(image, p.m_x - 2, p.m_y + 5), Green);
    // A bar a pixel wide (half 0) keeps its colour instead of dividing by zero.
    ChartWindow narrow;
    PreparePane(narrow, 102, 100, 300, Readings({"60"}), "1");
    // Confirms that the steps really are under 3 pixels; otherwise the narrow case would not be
    // tested.
    EXPECT_LT(narrow.m_plotRect.Width() / 140.0, 3);
    const QImage small = PaintPane(narrow);
    EXPECT_EQ(At(small, narrow.m_positioned.front().m_x, narrow.m_positioned.front().m_y + 5), Green);
}

// A point inside the needle, a quarter of its length out from the centre.
QPoint NeedleBody(const HalfDial& dial, double angle) {
    // The needle is 7/8 of the radius long. For a radius of 210 that is 183 in integers, and a
    // quarter of it is 45.75 pixels, where the polygon is still wide enough to hit.
    return PointAtAngle(dial.centre, dial.radius * 7 / 8 / 4.0, angle);
}

TEST_F(ChartFixture, HalfDialNeedleColours) {
    struct Case {
        int style;
        const char* value;
        plat::COLORREF body;
    };
    // Style 104 takes the value's colour, 105 is always black, a clamped needle is hollow.
    for (const Case& c : {Case{104, "110", Red}, Case{104, "60", Green}, Case{104, "10", Blue},
                          Case{105, "110", RGB(0, 0, 0)}, Case{105, "60", RGB(0, 0, 0)},
                          Case{104, "-30", RGB(0, 0, 0)}, Case{104, "500", RGB(0, 0, 0)}}) {
        ChartWindow pane;
        PreparePane(pane, c.style, 440, 300, Readings({c.value}));
        const QImage image = PaintPane(pane);
        const HalfDial dial = HalfDialGeometry(440, 300, 0, 120, 100, 20);
        double angle = HalfDialAngle(dial, std::stod(c.value), 0);
        // The painter clamps the needle's angle, so the probe has to follow: -30 gives 225
        // degrees, held at 180, and 500 gives -570, held at 0.
        ClampValue(angle, 0, 180);
        EXPECT_EQ(At(image, NeedleBody(dial, angle).x(), NeedleBody(dial, angle).y()), c.body)
            << c.style << " " << c.value;
    }
}

TEST_F(ChartFixture, AHalfDialTooLowForItsDialStillShowsTheReading) {
    ChartWindow pane;
    // A height of 80 leaves a radius below 1, so everything that belongs to the dial must be
    // skipped while the value box is still drawn.
    PreparePane(pane, 104, 440, 80, Readings({"60"}));
    const QImage image = PaintPane(pane);
    EXPECT_TRUE(AnyInRect(image, plat::Rect(380, 36, 430, 50), ValueBoxGrey));
    EXPECT_FALSE(AnyInRect(image, plat::Rect(0, 0, 440, 80), Red)); // no legend, no ring
    EXPECT_FALSE(AnyInRect(image, plat::Rect(0, 0, 440, 80), Green));
}

TEST_F(ChartFixture, APolarPaneWithoutADirectionDrawsNoWedge) {
    for (const char* direction : {"NULL", ""}) {
        TimeDataList points = Readings({"90"});
        // The second value carries the direction. Without a usable one the reading of 90 is
        // treated as missing, and its value box disappears along with the wedge.
        points.back().m_secondValue = direction;
        ChartWindow pane;
        PreparePane(pane, 112, 440, 300, points);
        const QImage image = PaintPane(pane);
        EXPECT_FALSE(AnyInRect(image, plat::Rect(0, 0, 440, 300), Green)) << direction;
        EXPECT_FALSE(AnyInRect(image, plat::Rect(360, 36, 430, 50), ValueBoxGrey)) << direction;
    }
}

TEST_F(ChartFixture, APolarWedgePointsClockwiseFromNorth) {
    TimeDataList points = Readings({"60"});
    points.back().m_secondValue = "90";
    ChartWindow pane;
    PreparePane(pane, 112, 440, 300, points);
    pane.m_setting.m_highAlarmColour = RGB(1, 2, 3); // keep the dashed ring out of the probe
    const QImage image = PaintPane(pane);
    // Centre (220, 150), S = 240: a reading of half the range reaches 60 pixels.
    EXPECT_EQ(At(image, 220 + 40, 151), Green);
    EXPECT_NE(At(image, 220, 150 - 40), Green);
}

TEST_F(ChartFixture, AFailedThermometerReadingSitsAtTheMinimum) {
    ChartWindow pane;
    // The newest reading decides even when it failed; the earlier 60 is not used in its place. It
    // would fill the tube up to the middle of the scale and colour the second probe.
    PreparePane(pane, 111, 440, 300, Readings({"60", "data error"}));
    const QImage image = PaintPane(pane);
    const Thermometer t = ThermometerGeometry(440, 300);
    EXPECT_EQ(At(image, 220, t.scaleBottom + 3), Blue); // the minimum is below the low limit
    EXPECT_EQ(At(image, 220, t.scaleBottom - 5), RGB(255, 255, 255));
    EXPECT_EQ(pane.m_geometry.m_thermometerValue, 0);
}

TEST_F(ChartFixture, AnEmptyDialShowsTheNeedleForZeroAndNoReading) {
    ChartWindow pane;
    PreparePane(pane, 113, 440, 300, {});
    // No reading counts as 0, which lies below a scale starting at 20, so the needle must rest at
    // 225 degrees. Without the clamp it would point before the start.
    pane.m_setting.m_minRange = 20;
    const QImage image = PaintPane(pane);
    const Dial dial = DialGeometry(113, pane.m_marginBand);
    // Half the radius out along that angle is on the needle and well clear of the hub.
    const QPoint body = PointAtAngle(dial.centre, dial.radius / 2.0, 225);
    EXPECT_EQ(At(image, body.x(), body.y()), RGB(62, 62, 62));
    EXPECT_FALSE(AnyInRect(image, plat::Rect(360, 36, 430, 50), ValueBoxGrey));
}

TEST_F(ChartFixture, NoStyleDividesByAnEmptyRangeOrFailsOnOddSizes) {
    const int styles[] = {0, 101, 102, 103, 104, 105, 106, 107, 111, 112, 113, 114, 115, 999};
    const QSize sizes[] = {{1, 1}, {10, 10}, {60, 40}, {120, 81}, {440, 300}};
    // Each pair is maximum, then minimum. Two are empty, one is ordinary, one has a difference
    // that overflows a double to infinity, and one is so small that dividing a large value by it
    // overflows.
    const double ranges[][2] = {{50, 50}, {0, 0}, {120, 0}, {1e308, -1e308}, {1e-300, 0}};
    for (int style : styles) {
        for (const QSize& size : sizes) {
            for (const auto& range : ranges) {
                // The newest reading is a plain 60, so the gauges paint a value, while the line
                // styles also meet overflowing, NaN, failed and empty texts.
                TimeDataList points = Readings({"1e308", "-1e308", "nan", "data error", "Error", "", "60"});
                points.back().m_secondValue = "45";
                ChartWindow pane;
                PreparePane(pane, style, size.width(), size.height(), points);
                pane.m_setting.m_maxRange = range[0];
                pane.m_setting.m_minRange = range[1];
                pane.m_setting.m_highLimit = 1e300;
                pane.m_setting.m_lowLimit = -1e300;
                pane.m_showStatistics = 1;
                // Reaching the size check is most of the test: all 350 combinations must paint
                // without a crash or an exception. What they look like is not examined.
                const QImage image = PaintPane(pane);
                EXPECT_EQ(image.size(), size) << style;
            }
        }
    }
}

TEST_F(ChartFixture, AFlatRangeStillShowsTheNewestReading) {
    for (int style : {101, 104, 111, 113}) {
        ChartWindow pane;
        PreparePane(pane, style, 440, 300, Readings({"60"}));
        // Maximum and minimum are equal to the reading, so any scaling would divide 0 by 0. The
        // value box does not depend on the scale and must still appear.
        pane.m_setting.m_maxRange = pane.m_setting.m_minRange = 60;
        const QImage image = PaintPane(pane);
        EXPECT_TRUE(AnyInRect(image, plat::Rect(360, 36, 430, 50), ValueBoxGrey)) << style;
        EXPECT_TRUE(AnyInRect(image, plat::Rect(150, 140, 290, 160), RGB(255, 255, 255))) << style;
    }
}

TEST_F(ChartFixture, ThePaneIsCopiedToItsRectangle) {
    ChartWindow pane;
    PreparePane(pane, 104, 440, 300, Readings({"60"}));
    pane.m_paneRect = plat::Rect(50, 20, 490, 320);
    QImage target = plat::CreateCompatibleBitmap(600, 400);
    // Yellow marks each pixel the copy did not touch, so a pane drawn too far left or too wide is
    // noticed.
    target.fill(Qt::yellow);
    {
        plat::Dc dc(&target);
        PaintChartWindow(pane, dc);
    }
    EXPECT_EQ(At(target, 49, 100), RGB(255, 255, 0));
    EXPECT_EQ(At(target, 50, 20), RGB(50, 50, 50)); // the panel's border
    // The right edge is exclusive: 490 is the first column beyond the pane.
    EXPECT_EQ(At(target, 490, 100), RGB(255, 255, 0));
    // The pane is composed in its own bitmap, sized to the pane and not to the target, and then
    // copied to its place.
    EXPECT_EQ(pane.m_bitmap.size(), QSize(440, 300));
}

} // namespace
