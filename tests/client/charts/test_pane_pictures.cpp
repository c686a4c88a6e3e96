// Every pane style painted off screen with a fixed point list, compared with its reference
// picture.
#include "ChartsTestSupport.h"
#include "PictureCompare.h"

#include <gtest/gtest.h>

namespace {

// Builds a ChartWindow with PreparePane, paints it to an image with PaintPane and gives that image
// to MatchesReference under a name made from the style or the state under test. Tests of a special
// state change the pane's fields between the first two calls, so that the paint sees them. The
// nine-pane test takes the live view's path instead: it fills LivePaneData, lays out and loads
// each pane, then paints them into one shared image.
class PanePictures : public ChartFixture, public testing::WithParamInterface<int> {};

TEST_P(PanePictures, StyleMatchesItsReference) {
    const int style = GetParam();
    ChartWindow pane;
    TimeDataList points = WavePoints();
    // The second value has to change before PreparePane, which is handed the list.
    if (style == 112)
        for (TimeData& p : points)
            p.m_secondValue = "135";
    PreparePane(pane, style, 440, 300, points);
    EXPECT_TRUE(MatchesReference(PaintPane(pane), "pane_" + std::to_string(style)));
}

// A style added here also needs a picture of its own: 107 looks for "pane_107".
INSTANTIATE_TEST_SUITE_P(Styles, PanePictures,
                         testing::Values(101, 102, 103, 104, 105, 106, 107, 111, 112, 113, 114, 115));

TEST_F(ChartFixture, EmptyGaugesShowTheirNeedleAtRest) {
    for (int style : {104, 113}) {
        ChartWindow pane;
        PreparePane(pane, style, 440, 300, {});
        EXPECT_TRUE(MatchesReference(PaintPane(pane), "pane_" + std::to_string(style) + "_empty"));
    }
}

TEST_F(ChartFixture, OnePaneTrendWithStatistics) {
    ChartWindow pane;
    PreparePane(pane, 101, 860, 560, WavePoints(), "1");
    pane.m_showStatistics = 1;
    EXPECT_TRUE(MatchesReference(PaintPane(pane), "pane_101_statistics"));
}

TEST_F(ChartFixture, AFlatRangeSaysSo) {
    ChartWindow pane;
    PreparePane(pane, 104, 440, 300, WavePoints());
    // Equal ends leave a span of 0, so there is no scale to place a value on.
    pane.m_setting.m_maxRange = pane.m_setting.m_minRange = 50;
    EXPECT_TRUE(MatchesReference(PaintPane(pane), "pane_flat_range"));
}

TEST_F(ChartFixture, AHistoryPaneOfAGprsLoggerSaysSo) {
    ChartWindow pane;
    PreparePane(pane, 101, 440, 300, WavePoints());
    pane.m_setting.m_historyPane = 1;
    pane.m_setting.m_gprsDevice = 1;
    EXPECT_TRUE(MatchesReference(PaintPane(pane), "pane_history_gprs"));
}

TEST_F(ChartFixture, ANinePanePageOnASmallScreen) {
    // 800 x 600, less the live view's toolbar and side: nine small panes, small fonts.
    ChartWindow::SetScreenSizeForTest(QSize(800, 600));
    SplitStyleTable[0] = "3";
    const int styles[] = {101, 104, 106, 111, 112, 113, 114, 115, 103};
    QImage page = plat::CreateCompatibleBitmap(760, 572);
    for (int i = 0; i < 9; ++i) {
        TimeDataList points = WavePoints();
        for (TimeData& p : points)
            p.m_secondValue = "300";
        LivePaneData[0][static_cast<std::size_t>(i)] = points;
        ChartWindow pane;
        const int col = i % 3, row = i / 3;
        // Multiplying before dividing makes neighbours share an edge and the last one reach the
        // border: columns start at 0, 253 and 506 and end at 760.
        pane.LayoutLive(i, col * 760 / 3, row * 572 / 3, (col + 1) * 760 / 3, (row + 1) * 572 / 3);
        pane.m_setting.m_chartStyle = styles[i];
        pane.m_setting.m_deviceId = "000123";
        pane.m_setting.m_deviceName = "Pump house";
        pane.m_setting.m_channelId = "A0" + std::to_string(i + 1);
        pane.m_setting.m_channelName = "Level";
        pane.m_setting.m_secondChannelId = "NULL";
        pane.LoadLivePoints(i);
        pane.m_panelFill = i == 4 ? plat::RGB(52, 2, 2) : plat::RGB(0, 0, 0); // one pane in alarm
        plat::Dc dc(&page);
        PaintChartWindow(pane, dc);
    }
    EXPECT_TRUE(MatchesReference(page, "page_3x3_800x600"));
}

} // namespace
