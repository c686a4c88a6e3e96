// A pane's layout, the loading and scrolling of its points, its tooltip and the gradient.
#include "ChartsTestSupport.h"
#include "client/charts/GradientBitmap.h"

#include <gtest/gtest.h>

namespace {

// Keeps the pane's own order, so comparing with Down() checks order as well as content. std::stoi
// throws on text that is not a number, so this suits numbered points only.
std::vector<int> ShownValues(const ChartWindow& pane) {
    std::vector<int> out;
    for (const TimeData& p : pane.m_points)
        out.push_back(std::stoi(p.m_value));
    return out;
}

// The numbers from `first` down to `last`, as a newest-first list shows them.
std::vector<int> Down(int first, int last) {
    std::vector<int> out;
    for (int v = first; v >= last; --v)
        out.push_back(v);
    return out;
}

TEST_F(ChartFixture, LayoutRectanglesTitleAndUnits) {
    ChartWindow pane;
    // The table is indexed by profile, not by pane: pane 4 takes its page style from entry 0.
    SplitStyleTable[0] = "2";
    pane.LayoutLive(4, 100, 50, 540, 350);
    EXPECT_EQ(pane.m_paneRect, plat::Rect(100, 50, 540, 350));
    // All rectangles but m_paneRect are relative to the pane's own corner: 540 - 100 = 440 wide
    // and 350 - 50 = 300 high. Drawing uses these, and only m_paneRect says where the pane sits in
    // the window.
    EXPECT_EQ(pane.m_wholeRect, plat::Rect(0, 0, 440, 300));
    EXPECT_EQ(pane.m_cornerRect, plat::Rect(0, 270, 62, 300));
    EXPECT_EQ(pane.m_gaugeRect, plat::Rect(200, 30, 240, 270));
    EXPECT_EQ(pane.m_plotRect, plat::Rect(62, 30, 430, 270));
    EXPECT_EQ(pane.m_marginBand, plat::Rect(0, 30, 440, 270));
    EXPECT_EQ(pane.m_innerBand, plat::Rect(0, 20, 440, 280));
    // Pane indexes start at 0 and titles at 1.
    EXPECT_EQ(pane.m_setting.m_title, " 5 ");
    EXPECT_EQ(pane.m_heightUnit, 7);
    EXPECT_EQ(pane.m_widthUnit, 22);
    EXPECT_EQ(pane.m_capacity, 100);
    EXPECT_EQ(pane.m_gridCount, 15);
}

// A zoom flag of 1 gives the single-pane values, 140 points and 20 grid lines, whatever the page
// style; -1 counts as not zoomed. An unknown style changes neither member, which is why both are
// given values before the layout.
TEST_F(ChartFixture, CapacityFollowsThePageStyleAndTheZoom) {
    struct Case {
        const char* style;
        int liveZoom;
        int capacity, grid;
    };
    for (const Case& c : {Case{"1", 0, 140, 20}, Case{"2", 0, 100, 15}, Case{"3", 0, 60, 10},
                          Case{"3", 1, 140, 20}, Case{"2", -1, 100, 15}, Case{"x", 0, 60, 10}}) {
        ChartWindow pane;
        pane.m_capacity = 60; // what an unknown style leaves
        pane.m_gridCount = 10;
        SplitStyleTable[0] = c.style;
        LiveZoomFlags[0] = c.liveZoom;
        pane.LayoutLive(0, 0, 0, 300, 300);
        EXPECT_EQ(pane.m_capacity, c.capacity) << c.style << c.liveZoom;
        EXPECT_EQ(pane.m_gridCount, c.grid) << c.style << c.liveZoom;
    }
}

TEST(PaneFonts, AdjustmentsByArea) {
    struct Case {
        int area, first, second;
    };
    // Upper bounds are inclusive: an area of 10000 still gives -3 and -10, and 10001 gives -2 and
    // -8. The same holds at 500000 and 800000.
    for (const Case& c : {Case{5001, -3, -10}, Case{10000, -3, -10}, Case{10001, -2, -8}, Case{40000, -1, -6},
                          Case{60000, -1, -4}, Case{80000, -1, -2}, Case{90000, 0, 0}, Case{120001, 4, 4},
                          Case{500000, 6, 6}, Case{500001, 7, 7}, Case{800000, 8, 8}, Case{800001, 10, 10}}) {
        int first = 99, second = 99;
        EXPECT_TRUE(PaneFontAdjustments(c.area, first, second)) << c.area;
        EXPECT_EQ(first, c.first) << c.area;
        EXPECT_EQ(second, c.second) << c.area;
    }
    int first = 5, second = 6;
    // An area of 5000 or less is refused and the outputs keep their values, which lets a caller
    // pass its current adjustments directly.
    EXPECT_FALSE(PaneFontAdjustments(5000, first, second));
    EXPECT_EQ(first + second, 11);
}

TEST_F(ChartFixture, ATinyPaneKeepsItsFontsAndHasNoArea) {
    ChartWindow pane;
    pane.LayoutLive(0, 0, 0, 300, 300);
    EXPECT_EQ(pane.m_fontAdjust1, 0);
    pane.m_fontAdjust1 = 3;
    // The area of 4900 is below the smallest one accepted, so the adjustment set just above
    // survives the layout.
    pane.LayoutLive(0, 10, 10, 80, 80); // 70 x 70
    EXPECT_EQ(pane.m_fontAdjust1, 3);
    EXPECT_EQ(pane.m_wholeRect, plat::Rect(0, 0, 0, 0));
    // The position lies inside the rectangle passed to the layout, yet a pane with no area answers
    // with no tooltip.
    EXPECT_EQ(pane.GetTipText(QPoint(20, 20)), "");
}

TEST_F(ChartFixture, GaugeScaleFactorsFollowTheScreen) {
    struct Case {
        QSize screen;
        const char* style;
        double first, second;
    };
    for (const Case& c : {Case{{1280, 1024}, "1", 2.4, 5.2}, Case{{1024, 768}, "2", 2.4, 6.2},
                          Case{{800, 600}, "1", 3.2, 7.2}, Case{{800, 600}, "2", 2.4, 5.2}}) {
        // The factors are worked out during LayoutLive, so the screen size and the page style both
        // have to be in place before it. The style matters as well as the size: 800 x 600 gives
        // 3.2 and 7.2 for "1" but 2.4 and 5.2 for "2".
        ChartWindow::SetScreenSizeForTest(c.screen);
        SplitStyleTable[0] = c.style;
        ChartWindow pane;
        pane.LayoutLive(0, 0, 0, 300, 300);
        EXPECT_EQ(pane.m_scaleFactor1, c.first) << c.screen.width() << c.style;
        EXPECT_EQ(pane.m_scaleFactor2, c.second) << c.screen.width() << c.style;
    }
}

TEST_F(ChartFixture, LoadingTakesTheNewestPointsNewestFirst) {
    ChartWindow pane;
    SplitStyleTable[0] = "1";
    pane.LayoutLive(0, 0, 0, 400, 300);
    // Lists are indexed by profile, then pane, and hold the oldest point first; the pane reverses
    // that order.
    LivePaneData[0][0] = NumberedPoints(200);
    pane.LoadLivePoints(0);
    EXPECT_EQ(ShownValues(pane), Down(200, 61));
    // The offset is the list index of the oldest point shown: 200 - 140 = 60, where the value 61
    // stands.
    EXPECT_EQ(pane.m_scrollOffset, 60);
    // Fewer points than the capacity: all of them, and the offset stays.
    LivePaneData[0][0] = NumberedPoints(30);
    pane.LoadLivePoints(0);
    EXPECT_EQ(ShownValues(pane), Down(30, 1));
    EXPECT_EQ(pane.m_scrollOffset, 60);
    // An unknown page style leaves the shown points alone.
    SplitStyleTable[0] = "x";
    LivePaneData[0][0].clear();
    pane.LoadLivePoints(0);
    EXPECT_EQ(pane.m_points.size(), 30u);
    // The current profile's list is the one loaded.
    CurrentLiveProfile = 4;
    SplitStyleTable[4] = "3";
    LivePaneData[4][7] = NumberedPoints(70);
    pane.LoadLivePoints(7);
    EXPECT_EQ(ShownValues(pane), Down(70, 11));
}

TEST_F(ChartFixture, ScrollingMovesByHalfTheDrag) {
    ChartWindow pane;
    SplitStyleTable[0] = "1";
    pane.LayoutLive(0, 0, 0, 400, 300);
    pane.m_setting.m_chartStyle = 101;
    LivePaneData[0][0] = NumberedPoints(200);
    pane.LoadLivePoints(0);
    EXPECT_FALSE(pane.ScrollLivePoints(0, 1)); // half of 1 is 0
    EXPECT_EQ(pane.m_scrollOffset, 60);
    // Half of 21 is 10, so the window starts at index 60 - 10 = 50, which holds the value 51. A
    // scroll stores the index after the one it starts from, hence 51 where a load would have
    // stored 50.
    EXPECT_TRUE(pane.ScrollLivePoints(0, 21)); // to the right: older points
    EXPECT_EQ(pane.m_scrollOffset, 51);
    EXPECT_EQ(ShownValues(pane), Down(190, 51));
    EXPECT_FALSE(pane.ScrollLivePoints(0, -21)); // 51 + 10 is past 60
    EXPECT_EQ(ShownValues(pane), Down(190, 51));
    // Half of -19 is -9, and 51 + 9 = 60 is the last start that still fills the pane: 60 + 140 =
    // 200. The newest points are back, with the offset now 61.
    EXPECT_TRUE(pane.ScrollLivePoints(0, -19));
    EXPECT_EQ(pane.m_scrollOffset, 61);
    EXPECT_EQ(ShownValues(pane), Down(200, 61));
    // 61 - 100 is below 0. A drag that goes too far is refused as a whole and does not move to the
    // end of the list.
    EXPECT_FALSE(pane.ScrollLivePoints(0, 200)); // before the oldest point
}

TEST_F(ChartFixture, ScrollingIsRefusedForGaugesAndShortLists) {
    ChartWindow pane;
    SplitStyleTable[0] = "1";
    pane.LayoutLive(0, 0, 0, 400, 300);
    LivePaneData[0][0] = NumberedPoints(200);
    pane.LoadLivePoints(0);
    // Gauges such as 104 show one reading, so there is nothing to scroll even with 200 points
    // loaded.
    pane.m_setting.m_chartStyle = 104;
    EXPECT_FALSE(pane.ScrollLivePoints(0, 21));
    pane.m_setting.m_chartStyle = 103;
    // The list is replaced without a new load, so the scroll has to look at the global list as it
    // is now: 139 points are one short of a full pane.
    LivePaneData[0][0] = NumberedPoints(139);
    EXPECT_FALSE(pane.ScrollLivePoints(0, 21));
    HistoryPaneData[0][0] = NumberedPoints(140);
    pane.LoadHistoryPoints(0);
    // With exactly 140 points the only possible start is 0, and half of -2 asks for 1.
    EXPECT_FALSE(pane.ScrollHistoryPoints(0, -2));
}

TEST_F(ChartFixture, HistoryPanesLoadTheHistoryProfile) {
    ChartWindow pane;
    CurrentHistoryProfile = 2;
    SplitStyleTable[2] = "2";
    pane.LayoutHistory(3, 0, 0, 400, 300);
    EXPECT_EQ(pane.m_capacity, 100);
    HistoryPaneData[2][3] = NumberedPoints(150);
    pane.LoadHistoryPoints(3);
    EXPECT_EQ(ShownValues(pane), Down(150, 51));
    EXPECT_EQ(pane.m_scrollOffset, 50);
    // The zoom takes effect at the next load, without a layout: the capacity rises to 140 and the
    // offset falls to 150 - 140 = 10.
    HistoryZoomFlags[2] = 1;
    pane.LoadHistoryPoints(3);
    EXPECT_EQ(ShownValues(pane), Down(150, 11));
    // An unknown page style keeps the capacity and still loads.
    SplitStyleTable[2] = "";
    HistoryZoomFlags[2] = -1;
    pane.LoadHistoryPoints(3);
    // The 140 come from the zoomed load before. Live panes differ here, since they load nothing
    // under an unknown style.
    EXPECT_EQ(pane.m_points.size(), 140u);
    pane.m_setting.m_chartStyle = 101;
    // Half of 10 moves the start from index 10 to 5, so the oldest value shown is 6.
    EXPECT_TRUE(pane.ScrollHistoryPoints(3, 10));
    EXPECT_EQ(ShownValues(pane), Down(145, 6));
}

TEST_F(ChartFixture, TheCofactorDisplayScalesShownValues) {
    ChannelCofactor cofactor;
    cofactor.m_analogOps[3] = "*";
    cofactor.m_analogFactors[3] = "1/2";
    ChannelCofactorMap["000123"] = cofactor;
    // The factor is found through the slot's device and channel; A03 selects index 3 of the analog
    // arrays.
    ChartSlotConfig[0][0].m_deviceId = "000123";
    ChartSlotConfig[0][0].m_channelId = "A03";
    ChartWindow pane;
    SplitStyleTable[0] = "1";
    pane.LayoutLive(0, 0, 0, 400, 300);
    pane.m_setting.m_chartStyle = 101;
    LivePaneData[0][0] = MakePoints(3, [](int i) { return std::to_string(10 * (i + 1)); });
    pane.LoadLivePoints(0);
    EXPECT_EQ(pane.m_points.front().m_value, "30");
    // The flag is read while loading, so points already in the pane keep their old text until the
    // next load.
    CofactorDisplayEnabled = 1;
    // A fraction is a quotient however many points the list holds.
    pane.LoadLivePoints(0);
    // Results are written with four significant digits: 30 / 2 is 15.00 and 10 / 2 is 5.000.
    EXPECT_EQ(pane.m_points.front().m_value, "15.00");
    EXPECT_EQ(pane.m_points.back().m_value, "5.000");
    LivePaneData[0][0] = MakePoints(200, [](int) { return std::string("8"); });
    pane.LoadLivePoints(0);
    EXPECT_EQ(pane.m_points.front().m_value, "4.000");
    ASSERT_TRUE(pane.ScrollLivePoints(0, 4));
    // Each scroll starts again from the received values. Scaling the shown points a second time
    // would give 2.000.
    EXPECT_EQ(pane.m_points.front().m_value, "4.000");
    // The global list keeps what was received.
    EXPECT_EQ(LivePaneData[0][0].back().m_value, "8");
    // A history pane never applies it.
    HistoryPaneData[0][0] = MakePoints(3, [](int) { return std::string("8"); });
    pane.LoadHistoryPoints(0);
    EXPECT_EQ(pane.m_points.front().m_value, "8");
}

TEST_F(ChartFixture, TooltipOfTheDrawnPointUnderTheMouse) {
    ChartWindow pane;
    PreparePane(pane, 101, 440, 300, NumberedPoints(50));
    pane.m_paneRect = plat::Rect(100, 200, 540, 500);
    PaintPane(pane); // positions the points
    const TimeData& newest = pane.m_positioned.front();
    // Drawn positions are relative to the pane, while GetTipText expects window coordinates, so
    // the pane's left and top are added.
    const QPoint at(100 + newest.m_x, 200 + newest.m_y);
    const std::string expected = "\nChannel Value : 50\nChannel No. : A03\nChannel Name : Tank level\n"
                                 "Upload Date : 15/06/2025\nUpload Time : 10:00:49\n\nDevice ID: 000123\n"
                                 "Device Name: Pump house\n";
    EXPECT_EQ(pane.GetTipText(at), expected);
    EXPECT_EQ(pane.GetTipText(at + QPoint(-2, -2)), expected); // the box holds its left and top edges
    // The right edge is outside the hit box, so two pixels to the right no longer finds this
    // point. The check excludes only the value 50, since a neighbouring point may answer there.
    EXPECT_EQ(pane.GetTipText(at + QPoint(2, 0)).find("Value : 50\n"), std::string::npos);
    EXPECT_EQ(pane.GetTipText(QPoint(50, 250)), ""); // outside the pane
    g_Settings.RunMode = 0;
    // In run mode 0 the stored time has the year first; the tooltip has to show the same day-first
    // date for both forms.
    pane.m_positioned.front().m_time = "2025-06-15 10:00:49";
    EXPECT_NE(pane.GetTipText(at).find("Upload Date : 15/06/2025\nUpload Time : 10:00:49\n"),
              std::string::npos);
    // The positioned points are still there, so it is the style alone that silences the tooltip.
    pane.m_setting.m_chartStyle = 104;
    EXPECT_EQ(pane.GetTipText(at), "");
}

TEST_F(ChartFixture, BarAndAreaTooltipsCoverTheStepBelowThePoint) {
    ChartWindow pane;
    PreparePane(pane, 102, 440, 300, NumberedPoints(50));
    PaintPane(pane);
    // For this style the hit box runs from one step left of the point up to, but not including,
    // its x, and from its y downwards. A mouse exactly on the point is therefore not on its own
    // box.
    const TimeData& newest = pane.m_positioned.front();
    const int step = static_cast<int>(pane.m_xStep);
    ASSERT_GE(step, 3);
    EXPECT_NE(pane.GetTipText(QPoint(newest.m_x - step, newest.m_y)), "");
    EXPECT_NE(pane.GetTipText(QPoint(newest.m_x - 1, newest.m_y + step - 1)), "");
    EXPECT_EQ(pane.GetTipText(QPoint(newest.m_x, newest.m_y)).find("Value : 50\n"), std::string::npos);
}

TEST(GradientBitmap, BottomRowIsTheBottomColourAndTheTopComesNearTheTopColour) {
    const QImage image = CreateGradientBitmap(plat::RGB(255, 0, 0), plat::RGB(0, 0, 255), 3, 10);
    ASSERT_EQ(image.size(), QSize(3, 10));
    EXPECT_EQ(image.pixel(0, 9), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2, 9), qRgb(0, 0, 255));
    // The top row takes ramp entry round(256 * 9 / 10) = 230.
    EXPECT_EQ(image.pixel(0, 0), qRgb(230, 0, 25));
    const QImage tall = CreateGradientBitmap(plat::RGB(255, 255, 255), plat::RGB(0, 0, 0), 1, 600);
    // Here 256 * 599 / 600 = 255.6 rounds to 256, and the row still gets the full top colour.
    // Short bitmaps stop short of it, as the 230 above shows.
    EXPECT_EQ(tall.pixel(0, 0), qRgb(255, 255, 255));
    // A width of 0 gives a null image, which callers can test for.
    EXPECT_TRUE(CreateGradientBitmap(0, 0, 0, 5).isNull());
}

} // namespace
