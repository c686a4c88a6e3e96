// The analog elements' geometry as pure functions, what they take from their history lists,
// the chart tooltips, and limits from hand-edited files that leave no scale span.
#include "HmiTestSupport.h"

#include "client/hmi/CArea.h"
#include "client/hmi/CBarchart.h"
#include "client/hmi/CCurve.h"
#include "client/hmi/CTemperature.h"
#include "client/hmi/ElementGeometry.h"
#include "client/hmi/ElementKinds.h"
#include "client/hmi/ElementText.h"

using namespace hmitest;

namespace {

// Checks in two ways how limits and readings become pixels. Plain tests hand fixed rectangles to
// the layout functions and compare the results with numbers worked out by hand, cuts to whole
// pixels included. ChartElements tests put points into LiveDataHistory under an element's own list
// index and call UpdateFromChannel, which takes the newest into m_points. For tooltips and odd
// limits the elements also get windows on a host, which is shown and grabbed so that they paint.
TEST(HalfDisc, LayoutAnglesAndNeedle) {
    const HalfDiscLayout disc = HalfDiscOf(plat::Rect(0, 0, 150, 140));
    EXPECT_EQ(disc.radius, 72);
    EXPECT_EQ(disc.cx, 75);
    EXPECT_EQ(disc.cy, 115);
    // Whole-number division: 72 / 5 is 14, which leaves 58.
    EXPECT_EQ(disc.radius - disc.radius / 5, 58) << "the label radius";
    // The scale runs from 180 degrees at the minimum on the left to 0 at the maximum. 100 of 120
    // leaves a sixth of 180, which is 30.
    EXPECT_NEAR(HalfDiscAngle(100, 0, 120), 30, 1e-9);
    EXPECT_NEAR(HalfDiscAngle(20, 0, 120), 150, 1e-9);
    const struct {
        double reading, angle;
        bool hollow;
    } cases[] = {{110, 15, false}, {130, 0, true}, {0, 180, true}, {60, 90, false}};
    // Readings at or past an end of the scale stop there and make the needle hollow: 130 is held
    // at 0 degrees, and 0 sits at 180. 110 is inside, at 180 / 12 = 15 degrees.
    for (const auto& c : cases) {
        const HalfDiscNeedle n = HalfDiscNeedleOf(disc, HalfDiscAngle(c.reading, 0, 120));
        EXPECT_NEAR(n.angle, c.angle, 1e-9) << c.reading;
        EXPECT_EQ(n.hollow, c.hollow) << c.reading;
    }
    // The needle is 7R/8 = 63 long; its tip's position is cut toward the centre.
    EXPECT_EQ(HalfDiscNeedleOf(disc, 90).corners[1], QPoint(75, 115 - 62));
    EXPECT_LE(HalfDiscOf(plat::Rect(0, 0, 40, 20)).radius, 0) << "too small for a scale";
}

TEST(Dial, LayoutZonesAndNeedle) {
    const DialLayout d = DialOf(plat::Rect(0, 0, 150, 140), 20);
    // Half the shorter side, 140 / 2.
    EXPECT_EQ(d.r, 70);
    EXPECT_EQ(d.cx, 75);
    EXPECT_EQ(d.cy, 77) << "a tenth of the radius below the middle";
    // The band has 150 stations shared out by span: 20 of 120 gives 25, the 80 between the limits
    // gives 100, and the last 20 gives 25.
    const MeterZones z = MeterZonesOf(0, 120, 20, 100);
    EXPECT_EQ(z.low, 25);
    EXPECT_EQ(z.normal, 100);
    EXPECT_EQ(z.high, 25);
    // The needle sweeps 270 degrees, from 225 at the minimum down to -45 at the maximum, so the
    // middle reading 60 is at 225 - 135 = 90. A reading of 240 is held at the end of the scale.
    EXPECT_EQ(MeterNeedleAngle(0, 0, 120), 225);
    EXPECT_EQ(MeterNeedleAngle(240, 0, 120), -45);
    EXPECT_EQ(MeterNeedleAngle(60, 0, 120), 90);
    // Limits in the wrong order never leave the band's 150 stations.
    for (const MeterZones& odd : {MeterZonesOf(0, 120, 200, -50), MeterZonesOf(0, 120, 100, 20),
                                  MeterZonesOf(50, 50, 20, 100), MeterZonesOf(120, 0, 20, 100)}) {
        EXPECT_GE(odd.low, 0);
        EXPECT_GE(odd.normal, 0);
        EXPECT_GE(odd.high, 0);
        // The three zones must fill the band exactly whatever the limits, equal or reversed ones
        // included.
        EXPECT_EQ(odd.low + odd.normal + odd.high, 150);
    }
    // The compass: 270 points west, 45 to the upper right.
    const DialLayout c = DialOf(plat::Rect(0, 0, 150, 140), 16);
    EXPECT_EQ(CompassNeedle(c, 270)[1], QPoint(16, 77));
    const QPoint northEast = CompassNeedle(c, 45)[1];
    EXPECT_GT(northEast.x(), c.cx);
    // Screen y grows downward, so a smaller y is the upper half.
    EXPECT_LT(northEast.y(), c.cy);
}

TEST(Wind, RoseAndSector) {
    const WindRose rose = WindRoseOf(plat::Rect(0, 0, 300, 100));
    EXPECT_EQ(rose.diameter, 100);
    // Quarters of the radius 50, cut to whole pixels: 37.5 becomes 37 and 12.5 becomes 12.
    EXPECT_EQ(rose.rings, (std::array<int, 4>{50, 37, 25, 12}));
    EXPECT_EQ(rose.cx, 150);
    EXPECT_EQ(rose.cy, 50);
    // The sector's radius is the reading's share of the outer ring: 60 of 120 gives 25, and 100 of
    // 120 gives 41.6, cut to 41.
    const WindSector east = WindSectorOf(rose, 60, 90, 0, 120);
    EXPECT_EQ(east.radius, 25);
    EXPECT_EQ(east.first.x(), east.second.x()) << "centred on the direction";
    // The two outer corners mirror each other about the centre line y = 50.
    EXPECT_EQ(east.first.y(), 50 - (east.second.y() - 50));
    EXPECT_GT(east.first.x(), 150);
    const WindSector north = WindSectorOf(rose, 100, 0, 0, 120);
    EXPECT_EQ(north.radius, 41);
    // For north the first corner is on the left and the second on the right, both above the
    // centre.
    EXPECT_LT(north.first.y(), 50);
    EXPECT_LT(north.first.x(), 150);
    EXPECT_GT(north.second.x(), 150);
}

TEST(Bars, LayoutAndScale) {
    const BarLayout b = VerticalBarLayout(plat::Rect(0, 0, 150, 210));
    EXPECT_EQ(b.left, 75);
    EXPECT_EQ(b.right, 112);
    EXPECT_EQ(b.top, 5);
    EXPECT_EQ(b.bottom, 195);
    EXPECT_EQ(b.heightUnit, 7);
    EXPECT_EQ(b.widthUnit, 5);
    // The high limit 100 of 0 to 120 sits a sixth of the tube below its top.
    EXPECT_EQ(TruncToInt(BarY(b, 100, 0, 120)), 5 + 190 / 6);
    // Equal limits would mean a division by zero, so the layout answers with the tube's bottom,
    // 195.
    EXPECT_EQ(BarY(b, 50, 50, 50), 195) << "no span: every value at the bottom";
    const ThermometerLayout t = ThermometerOf(150, 210);
    EXPECT_EQ(t.u, 14);
    // With a unit of 14 the tube ends two units above the lower edge, 210 - 28, and the scale
    // three, 210 - 42.
    EXPECT_EQ(t.tubeBottom, 182);
    EXPECT_EQ(t.scaleBottom, 168);
}

TEST(Charts, PlotAndPoints) {
    const ChartPlot p = ChartPlotOf(250, 140);
    EXPECT_EQ(p.plot, plat::Rect(30, 10, 240, 115));
    // Point 0 is the newest and sits on the right edge, 240. 60 is half-way from 10 to 110, so y
    // is 10 + 105 / 2, cut to 62.
    const ChartPosition half = ChartPointAt(p, 0, 60, false, 10, 110);
    EXPECT_EQ(half.at, QPoint(240, 62)) << "half-way up the plot";
    EXPECT_FALSE(half.clipped);
    EXPECT_TRUE(ChartPointAt(p, 1, 200, false, 0, 120).clipped);
    EXPECT_EQ(ChartPointAt(p, 1, 200, false, 0, 120).at.y(), 10);
    // The flag overrides the value: 60 lies well inside the scale, yet the point goes to the
    // bottom edge, 115, and counts as clipped.
    EXPECT_TRUE(ChartPointAt(p, 1, 60, true, 0, 120).clipped) << "data error";
    EXPECT_EQ(ChartPointAt(p, 1, 60, true, 0, 120).at.y(), 115);
    // Unlike a point, a limit is not held at the plot's edge.
    EXPECT_LT(ChartLimitY(p, 150, 0, 120), 10) << "a limit above the scale is drawn above the plot";
}

class ChartElements : public HmiFixture {};

TEST_F(ChartElements, NewestPointsAndTooltips) {
    TestPageHost host; // outlives its elements, as the live view outlives its pages
    std::vector<std::unique_ptr<CDrawElement>> charts;
    for (int kind : {7, 5, 6})
        charts.push_back(CreateElementOfKind(kind));
    for (auto& chart : charts) {
        LiveDataList& list = LiveDataHistory[static_cast<std::size_t>(chart->m_listIndex)];
        for (int i = 0; i < 500; ++i)
            list.push_back(Point(std::to_string(i % 100), "10:00:00", "05-03-2024"));
        chart->UpdateFromChannel(chart->m_listIndex);
        // The gauges shorten their lists, but a chart must leave all 500 points where they are.
        EXPECT_EQ(list.size(), 500u) << "the charts only read their list";
    }
    // Of the 500 points the area and bar charts take 39 and the curve 40.
    EXPECT_EQ(dynamic_cast<CArea&>(*charts[0]).m_points.size(), 39u);
    EXPECT_EQ(dynamic_cast<CBarchart&>(*charts[1]).m_points.size(), 39u);
    EXPECT_EQ(dynamic_cast<CCurve&>(*charts[2]).m_points.size(), 40u);

    CArea& area = dynamic_cast<CArea&>(*charts[0]);
    area.m_deviceId = "000123";
    area.m_deviceName = "Boiler House";
    area.m_channel = "A01";
    area.m_channelName = "Flow";
    area.SetElementRect(plat::Rect(0, 40, 250, 180));
    area.CreateElementWindow(&host, "CArea");
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Grabbing renders the host with its children, so the chart has painted before its plotted
    // points are read.
    host.grab();
    const LIVEDATA& newest = area.m_plottedPoints.front();
    // The element is 250 wide, and the plot ends 10 pixels short of that.
    EXPECT_EQ(newest.m_x, 240);
    EXPECT_EQ(area.GetTipText(newest.m_x, newest.m_y),
              "\nChannel Value: 99\r\nChannel No.: A01\r\nChannel Name: Flow\r\nUpload Date: 05/03/2024\r\n"
              "Upload Time: 10:00:00\r\n\nDevice ID: 000123\r\nDevice Name: Boiler House\r\n");
    // Five pixels further right is no longer on the point, so there is no text.
    EXPECT_EQ(area.GetTipText(newest.m_x + 5, newest.m_y), "");
    EXPECT_EQ(area.GetTipText(-1, 5), "");
}

TEST_F(ChartElements, GaugesShortenTheirListsToTwo) {
    CTemperature gauge;
    LiveDataList& list = LiveDataHistory[static_cast<std::size_t>(gauge.m_listIndex)];
    for (int i = 0; i < 7; ++i)
        list.push_back(Point(std::to_string(i), "10:00:0" + std::to_string(i)));
    // Seven points less five is two, so the count holds even if an update drops no more than one
    // point. The one taken for display is the newest, "6".
    for (int i = 0; i < 5; ++i)
        gauge.UpdateFromChannel(gauge.m_listIndex);
    EXPECT_EQ(list.size(), 2u);
    ASSERT_EQ(gauge.m_points.size(), 1u);
    EXPECT_EQ(gauge.m_points.front().m_value, "6");
}

// Limits from a hand-edited file may leave no span, or stand in any order: every kind still
// paints, and no coordinate runs off.
TEST_F(ChartElements, EveryKindPaintsWithLimitsThatLeaveNoSpan) {
    // The rows are no span at all, every limit reversed, and a span so wide that positions exceed
    // an int unless they are bounded before the cast.
    const struct {
        double max, min, high, low;
    } limits[] = {{50, 50, 50, 50}, {0, 120, 20, 100}, {1e300, -1e300, 1e300, -1e300}};
    for (const auto& l : limits) {
        // Declared before the elements so that it is destroyed after them, also when the ASSERT
        // below leaves the test early.
        TestPageHost host;
        std::vector<std::unique_ptr<CDrawElement>> elements;
        for (int kind = 1; kind <= ElementKindCount; ++kind) {
            std::unique_ptr<CDrawElement> e = CreateElementOfKind(kind);
            const ElementKind& info = *FindElementKind(kind);
            e->m_maxLimit = l.max;
            e->m_minLimit = l.min;
            e->m_highLimit = l.high;
            e->m_lowLimit = l.low;
            e->m_maxLimitEx = l.max;
            e->m_minLimitEx = l.min;
            e->m_alarmState = 1;
            e->SetElementRect(plat::Rect(0, 0, info.width, info.height));
            LiveDataHistory[static_cast<std::size_t>(e->m_listIndex)].push_back(
                Point("75", "10:00:00", "05-03-2024", "400"));
            e->CreateElementWindow(&host, info.windowText);
            e->UpdateFromChannel(e->m_listIndex);
            elements.push_back(std::move(e));
        }
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // The grab runs the paint code of every kind on the host. The picture itself is not
        // compared; the test is that painting finishes.
        EXPECT_FALSE(host.grab().isNull());
        // The elements go before the registry they are entered in is reset, and the next row of
        // limits then starts with fresh ids and lists.
        elements.clear();
        ResetHmiGlobals();
    }
}

} // namespace
