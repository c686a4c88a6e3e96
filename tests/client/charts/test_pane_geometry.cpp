// The gauge styles' geometry: dial centres, radii and angles with their clamping, needle and
// marker polygons, label anchors.
#include "client/charts/PaneGeometry.h"
#include "platform/gdi/Dc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using plat::TA_BASELINE;
using plat::TA_BOTTOM;
using plat::TA_CENTER;
using plat::TA_LEFT;
using plat::TA_RIGHT;
using plat::TA_TOP;

// Converting a NaN or an out-of-range double to int is undefined in C++. TruncPixel therefore maps
// NaN to 0 and holds everything else within a million pixels either side of zero, truncating
// towards zero in between.
TEST(PaneGeometry, PixelsAreAlwaysDefined) {
    EXPECT_EQ(TruncPixel(12.9), 12);
    EXPECT_EQ(TruncPixel(-12.9), -12);
    EXPECT_EQ(TruncPixel(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TruncPixel(std::numeric_limits<double>::infinity()), 1000000);
    EXPECT_EQ(TruncPixel(-1e300), -1000000);
    EXPECT_EQ(ScaleY(270, 240, 50, 50, 50), 270); // an empty range divides nothing
    // The arguments are bottom, height, value, minimum and maximum: 270 - 240 * 60 / 120 = 150.
    EXPECT_EQ(ScaleY(270, 240, 60, 0, 120), 150);
    // 100 - 10 * 1.05 is 89.5 and gives 89. Truncating the product first would give 100 - 10 = 90.
    EXPECT_EQ(ScaleY(100, 10, 1.05, 0, 1), 89); // the whole expression truncates
}

// Screen y grows downwards, so the sine is subtracted: 90 degrees lies above the centre, at y =
// 50.
TEST(PaneGeometry, PointsOnADialRunCounterClockwiseFromTheRight) {
    const QPoint c(100, 100);
    EXPECT_EQ(PointAtAngle(c, 50, 0), QPoint(150, 100));
    EXPECT_EQ(PointAtAngle(c, 50, 90), QPoint(100, 50));
    EXPECT_EQ(PointAtAngle(c, 50, 180), QPoint(50, 100));
    EXPECT_EQ(PointAtAngle(c, 50, -90), QPoint(100, 150));
    // Both offsets are 35.36 and count as 35, giving 100 - 35 and 100 + 35. Truncating the
    // finished x of 64.64 would give 64 instead.
    EXPECT_EQ(PointAtAngle(c, 50, 225), QPoint(65, 135));
}

TEST(PaneGeometry, ValueBands) {
    // A value equal to a limit already belongs to that limit's band: 100 is high and 20 is low,
    // while 20.01 is normal.
    EXPECT_EQ(BandOf(100, 100, 20), ValueBand::High);
    EXPECT_EQ(BandOf(20, 100, 20), ValueBand::Low);
    EXPECT_EQ(BandOf(20.01, 100, 20), ValueBand::Normal);
    // Limits the wrong way round: the high test comes first.
    EXPECT_EQ(BandOf(50, 10, 80), ValueBand::High);
    // ClampValue changes its argument in place and reports whether it had to. A value exactly on a
    // bound is left alone and returns false.
    double v = -3;
    EXPECT_TRUE(ClampValue(v, 0, 120));
    EXPECT_EQ(v, 0);
    v = 120;
    EXPECT_FALSE(ClampValue(v, 0, 120));
}

TEST(HalfDialGeometry, CentreRadiusAndLimitAngles) {
    // The radii expected here fit the smaller of half the width less 10 and the height less 80:
    // 440 x 300 gives min(210, 220) = 210. The scale runs from 180 degrees at the minimum to 0 at
    // the maximum, so the high limit stands at 180 - 180 * 100 / 120 = 30.
    const HalfDial dial = HalfDialGeometry(440, 300, 0, 120, 100, 20);
    EXPECT_EQ(dial.centre, QPoint(220, 260));
    EXPECT_EQ(dial.radius, 210);
    EXPECT_DOUBLE_EQ(dial.highAngle, 30);
    EXPECT_DOUBLE_EQ(dial.lowAngle, 150);
    EXPECT_DOUBLE_EQ(HalfDialAngle(dial, 0, 0), 180);
    EXPECT_DOUBLE_EQ(HalfDialAngle(dial, 120, 0), 0);
    // A tenth of the range below the minimum adds 18 degrees. HalfDialAngle does not clamp, so a
    // caller can tell an out-of-range reading from one at the end of the scale.
    EXPECT_DOUBLE_EQ(HalfDialAngle(dial, -12, 0), 198); // below the minimum: past 180, clamped by the needle
    // A pane less than 81 pixels high has no dial.
    EXPECT_LT(HalfDialGeometry(440, 80, 0, 120, 100, 20).radius, 1);
    EXPECT_EQ(HalfDialGeometry(440, 81, 0, 120, 100, 20).radius, 1);
    // A narrow pane takes its radius from the width.
    EXPECT_EQ(HalfDialGeometry(100, 300, 0, 120, 100, 20).radius, 40);
    // An empty range gives defined angles.
    EXPECT_EQ(HalfDialGeometry(440, 300, 5, 5, 5, 5).highAngle, 180);
}

TEST(HalfDialGeometry, NeedlePolygon) {
    // The four points go round the needle: one side, the tip, the other side, the tail. With a
    // length of 70 the sides are 70 / 30, truncated to 2 pixels, from the centre and the tail is
    // 70 / 35 = 2 behind it.
    const auto needle = HalfDialNeedle(QPoint(100, 100), 70, 90);
    EXPECT_EQ(needle[0], QPoint(98, 100)); // L / 30 at a + 90
    EXPECT_EQ(needle[1], QPoint(100, 30)); // the tip
    EXPECT_EQ(needle[2], QPoint(102, 100));
    EXPECT_EQ(needle[3], QPoint(100, 102)); // L / 35 behind
    // A length of 0 puts all four points on the centre, so a dial without room yields a degenerate
    // polygon and not stray coordinates.
    for (const QPoint& p : HalfDialNeedle(QPoint(5, 5), 0, 33))
        EXPECT_EQ(p, QPoint(5, 5));
}

// The alignment names the edge of the text that sits on the anchor. Right-aligned text on the
// right half and left-aligned text on the left half both extend towards the middle of the dial. At
// 0 and 180 degrees the text stands above its anchor, in between it hangs below.
TEST(HalfDialGeometry, LabelAlignments) {
    EXPECT_EQ(HalfDialLabelAlign(0), TA_RIGHT | TA_BOTTOM);
    EXPECT_EQ(HalfDialLabelAlign(30), TA_RIGHT | TA_TOP);
    EXPECT_EQ(HalfDialLabelAlign(60), TA_RIGHT | TA_TOP);
    EXPECT_EQ(HalfDialLabelAlign(90), TA_CENTER | TA_TOP);
    EXPECT_EQ(HalfDialLabelAlign(120), TA_LEFT | TA_TOP);
    EXPECT_EQ(HalfDialLabelAlign(150), TA_LEFT | TA_TOP);
    EXPECT_EQ(HalfDialLabelAlign(180), TA_LEFT | TA_BOTTOM);
}

TEST(DialGeometry, TheTwoDials) {
    const plat::Rect band(0, 30, 440, 270);
    const Dial dial = DialGeometry(113, band);
    EXPECT_EQ(dial.radius, 108);
    // The band's middle is at y = 150. Dial 113 is centred 13 pixels lower, while 114 is centred
    // exactly.
    EXPECT_EQ(dial.centre, QPoint(220, 163));
    EXPECT_EQ(dial.hubRadius, 5);
    EXPECT_EQ(dial.sweep, 270);
    // The product is the number of smallest steps: 270 / 30 makes 9 degrees each here, and 360 /
    // 16 makes 22.5 for the compass. How it splits into major and minor is not fixed by this test.
    EXPECT_EQ(dial.major * dial.minor, 30);
    const Dial compass = DialGeometry(114, band);
    EXPECT_EQ(compass.radius, 108);
    EXPECT_EQ(compass.centre, QPoint(220, 150));
    EXPECT_EQ(compass.hubRadius, 6);
    EXPECT_EQ(compass.sweep, 360);
    EXPECT_EQ(compass.major * compass.minor, 16);
}

TEST(DialGeometry, NeedleAnglesAndClamping) {
    const Dial dial = DialGeometry(113, plat::Rect(0, 30, 440, 270));
    // Style 113 starts at 225 degrees and runs clockwise through 270, so 60 of 120 gives 225 - 135
    // = 90, straight up. Values past either end stay at the end's angle.
    EXPECT_DOUBLE_EQ(DialNeedleAngle(dial, 113, 0, 0, 120), 225);
    EXPECT_DOUBLE_EQ(DialNeedleAngle(dial, 113, 60, 0, 120), 90);
    EXPECT_DOUBLE_EQ(DialNeedleAngle(dial, 113, 120, 0, 120), -45);
    EXPECT_DOUBLE_EQ(DialNeedleAngle(dial, 113, 500, 0, 120), -45);
    // No reading is the value 0, which lies below a scale from 20: clamped to its start.
    EXPECT_DOUBLE_EQ(DialNeedleAngle(dial, 113, 0, 20, 120), 225);
    // An empty range puts the needle at the start of the scale.
    EXPECT_DOUBLE_EQ(DialNeedleAngle(dial, 113, 7, 7, 7), 225);
    const Dial compass = DialGeometry(114, plat::Rect(0, 30, 440, 270));
    // The compass takes the value as a bearing clockwise from north, so 90 becomes 0 degrees,
    // pointing right.
    EXPECT_DOUBLE_EQ(DialNeedleAngle(compass, 114, 90, 0, 360), 0);
    // The points come in the same order as on the half dial. Lengths are rounded here: 85 * 108 /
    // 100 = 91.8 becomes 92, and 1.25 * 6 = 7.5 becomes 8 on both sides.
    const auto east = DialNeedle(compass, 114, 0);
    EXPECT_EQ(east[1], QPoint(220 + 92, 150)); // tip at 85 R / 100, to the right
    EXPECT_EQ(east[3], QPoint(220 - 18, 150)); // tail R / 6 behind
    EXPECT_EQ(east[0], QPoint(220, 150 - 8));  // 1.25 hub radii across
    EXPECT_EQ(east[2], QPoint(220, 150 + 8));
    // 95 * 108 / 100 = 102.6 becomes 103, so the tip is at y = 60.
    EXPECT_EQ(DialNeedle(dial, 113, 90)[1], QPoint(220, 163 - 103)); // 95 R / 100
}

TEST(DialGeometry, ScaleLabelAnchors) {
    struct Case {
        double angle;
        QPoint at;
        unsigned align;
    };
    // The point stays the same for every angle, so the table shows only the shift each sector
    // adds. The shifts scale with G: 5 is half of it and 3 is a third, truncated.
    const QPoint p(100, 100);
    // R = 60: G = 10.
    for (const Case& c :
         {Case{225, {100, 105}, TA_LEFT | TA_BOTTOM}, Case{190, {100, 103}, TA_LEFT | TA_BASELINE},
          Case{180, {100, 103}, TA_LEFT | TA_BASELINE}, Case{170, {100, 105}, TA_LEFT | TA_BASELINE},
          Case{135, {98, 99}, TA_LEFT | TA_TOP}, Case{100, {100, 100}, TA_CENTER | TA_TOP},
          Case{90, {100, 100}, TA_CENTER | TA_TOP}, Case{80, {103, 110}, TA_RIGHT | TA_BOTTOM},
          Case{45, {100, 105}, TA_RIGHT | TA_BASELINE}, Case{10, {100, 103}, TA_RIGHT | TA_BASELINE},
          Case{0, {100, 103}, TA_RIGHT | TA_BASELINE}, Case{-10, {100, 105}, TA_RIGHT | TA_BOTTOM},
          Case{-45, {100, 105}, TA_RIGHT | TA_BOTTOM}}) {
        const LabelAnchor anchor = DialLabelAnchor(c.angle, p, 60);
        EXPECT_EQ(anchor.at, c.at) << c.angle;
        EXPECT_EQ(anchor.align, c.align) << c.angle;
    }
}

TEST(ThermometerGeometry, TubeBulbAndScale) {
    const Thermometer t = ThermometerGeometry(440, 300);
    EXPECT_EQ(t.unit, 17);
    EXPECT_EQ(t.tube, plat::Rect(212, 37, 228, 245));
    EXPECT_EQ(t.bulbCentre, QPoint(220, 259));
    EXPECT_EQ(t.bulbRadius, 17);
    // The scale stops one unit short of each end of the tube: 245 - 17 = 228 and 37 + 17 = 54. A
    // reading at half the range lies midway, at 141.
    EXPECT_EQ(t.scaleBottom, 228);
    EXPECT_EQ(t.scaleTop, 54);
    EXPECT_EQ(ThermometerLevel(t, 0, 0, 120), 228);
    EXPECT_EQ(ThermometerLevel(t, 120, 0, 120), 54);
    EXPECT_EQ(ThermometerLevel(t, 60, 0, 120), 141);
}

TEST(ThermometerGeometry, TheMarkersTextLiesInItsBox) {
    struct Case {
        const char* name;
        QSize pane;
        double heightFactor, widthFactor;
        QSize text;
        bool drawnSize; // the box keeps the size the factors give
    };
    const Case cases[] = {
        {"one pane", {860, 560}, 2.4, 5.2, {60, 37}, true},
        {"two by two", {440, 300}, 2.4, 5.2, {30, 17}, true},
        {"three by three at 800 x 600", {253, 190}, 2.4, 6.2, {31, 17}, false},
        {"three by three at 1366 x 768", {420, 230}, 2.4, 5.2, {38, 17}, false},
        {"a long error text", {253, 190}, 2.4, 6.2, {26, 17}, false},
        {"no room at all", {100, 40}, 2.4, 5.2, {31, 17}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Thermometer t = ThermometerGeometry(c.pane.width(), c.pane.height());
        // This repeats the sizes the factors would give. For 440 x 300, m = 260 / 28 = 9, so the
        // box would be 21 high and 46 wide and holds a 30 x 17 text. For 253 x 190, m = 5 gives a
        // height of only 12, so the box has to grow. For 100 x 40, m is 0 and the text alone sets
        // the size.
        const int m = (c.pane.height() - 40) / 28, y = (t.scaleTop + t.scaleBottom) / 2;
        const int b = TruncPixel(m * c.heightFactor), w = TruncPixel(m * c.widthFactor);
        const ThermometerMarker marker = ThermometerMarkerGeometry(t, y, m, b, w, c.text);
        // The text keeps its measured size in every case; room is made by the box, never by
        // squeezing the text.
        EXPECT_EQ(marker.text.Width(), c.text.width());
        EXPECT_EQ(marker.text.Height(), c.text.height());
        EXPECT_GE(marker.text.top, marker.box.top);
        EXPECT_LE(marker.text.bottom, marker.box.bottom);
        EXPECT_GE(marker.text.left, marker.inner.left);
        EXPECT_LE(marker.text.right, marker.inner.right);
        // The box's right edge hangs on the tip, 2m / 3 away, so any extra width goes to the left,
        // away from the tube.
        EXPECT_EQ(marker.box.right, marker.tip.x() - 2 * m / 3);
        EXPECT_EQ(marker.tip, QPoint(t.tube.left - 12, y));
        if (c.drawnSize) {
            // The half height is an integer division: with b = 21 the box reaches 10 pixels each
            // way and is 20 high.
            EXPECT_EQ(marker.box, plat::Rect(marker.box.right - w, y - b / 2, marker.box.right, y + b / 2));
        }
    }
}

TEST(TrendGeometry, AnAxisLabelMeetingALimitsLabelIsLeftOut) {
    // A 240-pixel plot of ten grid lines: labels at every second line, 17-pixel texts.
    const plat::Rect plot(40, 20, 400, 260);
    struct Case {
        const char* name;
        std::vector<int> limitTops;
        std::vector<int> shown; // grid lines labelled
    };
    const Case cases[] = {
        {"no limit near", {180, 420}, {0, 2, 4, 6, 8, 10}},
        {"limits 20 and 100 of 120 on the labels of 2 and 8", {220, 60}, {0, 4, 6, 10}},
        {"a limit's text just touching a label's", {80, 142}, {0, 2, 4, 6, 8, 10}},
        {"one pixel into the label above", {79}, {0, 2, 4, 6, 10}},
        {"the bottom label", {250}, {2, 4, 6, 8, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<AxisLabel> labels = TrendAxisLabels(plot, 10, c.limitTops, 17);
        std::vector<int> shown;
        for (const AxisLabel& label : labels) {
            shown.push_back(label.k);
            // Touching edges are allowed, so the comparisons include equality. This finds labels
            // wrongly kept; the comparison with the expected lines also finds labels wrongly
            // dropped.
            for (int limitTop : c.limitTops)
                EXPECT_TRUE(label.top + 17 <= limitTop || limitTop + 17 <= label.top) << label.k;
        }
        EXPECT_EQ(shown, c.shown);
    }
    EXPECT_EQ(TrendLimitY(plot, 100, 0, 120), 60);
    EXPECT_EQ(TrendLimitY(plot, 20, 0, 120), 220);
    // Fewer than 21 pixels a line: every third labelled, the bottom one half a line up.
    const std::vector<AxisLabel> dense = TrendAxisLabels(plot, 12, {}, 17);
    ASSERT_EQ(dense.size(), 5u);
    EXPECT_EQ(dense[0].top, 250);
    EXPECT_EQ(dense[1].k, 3);
    EXPECT_EQ(dense[1].top, 195);
}

TEST(BarGeometry, MarkersAndPointers) {
    const plat::Rect gauge(200, 30, 240, 270);
    const auto marker = BarMarker(gauge, 100, 440, 300, false);
    // The points start above the tip and run round through the tip to the far edge. The body is 22
    // pixels long, from 243 to 265.
    EXPECT_EQ(marker[0], QPoint(243, 97));
    EXPECT_EQ(marker[1], QPoint(240, 100)); // the tip touches the bar
    EXPECT_EQ(marker[2], QPoint(243, 103));
    EXPECT_EQ(marker[3], QPoint(265, 103));
    EXPECT_EQ(marker[4], QPoint(265, 97));
    // The flag doubles the body's length from 22 to 44 pixels; the tip end does not depend on it.
    EXPECT_EQ(BarMarker(gauge, 100, 440, 300, true)[3], QPoint(287, 103));
    const auto pointer = ZonedBarPointer(plat::Rect(200, 30, 240, 265), 100, 300);
    // Points i and 7 - i mirror each other across the level y = 100. The pointer starts 10 pixels
    // inside the bar's left edge and ends 10 pixels beyond its right one.
    const QPoint expected[] = {{210, 97},  {214, 97},  {218, 96},  {250, 96},
                               {250, 104}, {218, 104}, {214, 103}, {210, 103}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pointer[static_cast<std::size_t>(i)], expected[i]) << i;
}

} // namespace
