// The trend chart painted off screen: every grouping and draw style against its reference
// picture, the layouts' edge cases, and the tooltip.
#include "ChartsTestSupport.h"
#include "PictureCompare.h"
#include "client/charts/CDrawChartEx.h"
#include "client/charts/TrendSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using plat::RGB;

// Feeds made-up samples to a CDrawChartEx, paints it to an image and checks the pixels, the stored
// sample positions or the tooltip text. SameId fills one device's three channels, SameChannel one
// channel of three devices; the second also runs Refresh, which sets the time window and loads the
// points. Tests call Paint before they read positions or ask for a tooltip, since both belong to
// the chart's last painted size. The fixture fixes the time zone and fills the address book that
// the tooltips take names from.
class TrendPainting : public ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        // The sample times carry no zone, so a fixed one keeps results the same on any machine;
        // tzset makes the C library take up the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_TRUE(
            AddDeviceBookEntry("000123", "Pump house", "WIFI", "111111", "222222", "127.0.0.1", "5000"));
        // This device gets no channel names, and 000789 is not put in the book at all, so lookups
        // for them come back without a name.
        ASSERT_TRUE(AddDeviceBookEntry("000456", "Well", "WIFI", "111111", "222222", "127.0.0.1", "5001"));
        ASSERT_TRUE(AddChannelBookEntry("000123"));
        ASSERT_TRUE(ModifyChannelBookEntry({"000123", "A01:Inlet;A02:Outlet;A03:Tank level;",
                                            DefaultChannelList('D', 11), DefaultChannelList('P', 8),
                                            DefaultChannelList('O', 4)}));
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
        ChartFixture::TearDown();
    }

    // Same ID: `count` samples of three lines a second apart, direct run mode.
    void SameId(int style, int count, const std::function<std::string(int, int)>& value = {}) {
        // Some tests call this twice, first for lines and then for bars; without the clear, the
        // first run's samples would stay in the series.
        LiveChartSeries[0].clear();
        ChartProfileBlock& block = m_chart.Block(0);
        block.m_grouping = 0;
        block.m_drawStyle = style;
        block.m_title = "000123";
        block.m_lineIds = {"A01", "A02", "A03", "", "", "", "", ""};
        m_chart.CountSeries();
        for (int i = 0; i < count; ++i) {
            char time[32];
            // Sample 75 gets the time 10:01:15. The day comes first here, unlike the keys in
            // SameChannel.
            std::snprintf(time, sizeof time, "15-06-2025 10:%02d:%02d", i / 60, i % 60);
            std::vector<std::string> values;
            for (int line = 0; line < 3; ++line) {
                char text[32];
                std::snprintf(text, sizeof text, "%.2f", 50 + 30 * std::sin(i / 6.0 + line) + 10 * line);
                // An empty std::function tests as false, so without a callback the sine text is
                // used.
                values.push_back(value ? value(i, line) : std::string(text));
            }
            AddLiveChartSample(m_chart, 0, {"0", "1", "2"}, values, time, "15-06-2025");
        }
    }
    // Same channel: three loggers' A03, one point every 20 seconds (one logger every 30), and
    // the window set by the views' calling order.
    void SameChannel(int style) {
        ChartProfileBlock& block = m_chart.Block(0);
        block.m_grouping = 1;
        block.m_drawStyle = style;
        block.m_title = "A03";
        block.m_lineIds = {"000123", "000456", "000789", "", "", "", "", ""};
        block.m_interval = 20;
        m_chart.CountSeries();
        for (int line = 0; line < 3; ++line) {
            const int step = line == 2 ? 30 : 20;
            // The end is included, so each line has a last point at 10:30:00, which the tooltip
            // test expects.
            for (int t = 0; t <= 1800; t += step) {
                char key[32], text[32];
                std::snprintf(key, sizeof key, "2025-06-15 10:%02d:%02d", t / 60, t % 60);
                std::snprintf(text, sizeof text, "%.1f", 40 + 25 * std::sin(t / 200.0 + line * 2) + line * 5);
                AddLiveChannelSample(0, line, text, key, "15-06-2025");
            }
        }
        Refresh();
    }
    void Refresh() {
        // The order matters: the window start needs the latest time and the scale, and loading the
        // points needs the window. The 600 is Paint's default width, so a test that paints at
        // another width would not match this scale.
        m_chart.FindLatestTime();
        m_chart.ComputeXScale(600);
        // Bars take their window start from another method than lines and curves.
        if (m_chart.Block(0).m_drawStyle == 1)
            m_chart.SetWindowStartByWidth();
        else
            m_chart.SetWindowStart();
        m_chart.ComputeValueRange();
        m_chart.LoadChannelSeries();
    }
    QImage Paint(int w = 600, int h = 320) {
        QImage image = plat::CreateCompatibleBitmap(w, h);
        plat::Dc dc(&image);
        m_chart.PaintTo(dc, w, h);
        return image;
    }
    // Looks for the exact colour. The right and bottom edges are left out, and the rectangle is
    // cut to the image, so it may reach past the border.
    static bool Any(const QImage& image, plat::COLORREF colour, const plat::Rect& r) {
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.height()); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, image.width()); ++x)
                if (plat::FromQRgb(image.pixel(x, y)) == colour)
                    return true;
        return false;
    }
    // Text is drawn smoothed: its strokes are bright rather than exactly white.
    static bool AnyBright(const QImage& image, const plat::Rect& r) {
        // Gray runs from 0 to 255; 160 lets softened strokes count but passes over darker pixels.
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.height()); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, image.width()); ++x)
                if (qGray(image.pixel(x, y)) > 160)
                    return true;
        return false;
    }
    CDrawChartEx m_chart;
};

// The name serves twice, as the end of the reference picture's name and as the test's own name.
struct Variant {
    int grouping;
    int style;
    const char* name;
};

class TrendPictures : public TrendPainting, public testing::WithParamInterface<Variant> {};

TEST_P(TrendPictures, MatchesItsReference) {
    const Variant v = GetParam();
    if (v.grouping == 0)
        SameId(v.style, v.style == 1 ? 12 : 100);
    else
        SameChannel(v.style);
    EXPECT_TRUE(MatchesReference(Paint(), std::string("trend_") + v.name));
}

INSTANTIATE_TEST_SUITE_P(Variants, TrendPictures,
                         testing::Values(Variant{0, 0, "same_id_line"}, Variant{0, 1, "same_id_bar"},
                                         Variant{0, 2, "same_id_curve"}, Variant{1, 0, "same_channel_line"},
                                         Variant{1, 1, "same_channel_bar"},
                                         Variant{1, 2, "same_channel_curve"}),
                         [](const testing::TestParamInfo<Variant>& info) {
                             // googletest needs these names to be unique and free of spaces,
                             // slashes and hyphens.
                             return std::string(info.param.name);
                         });

// Three samples are too few for a curve, so neither the line colours nor the value labels may
// appear, while the axis at x = 50 still does.
TEST_F(TrendPainting, ACurveOfThreeSamplesDrawsOnlyTheGrid) {
    SameId(2, 3);
    const QImage image = Paint();
    for (int line = 0; line < 3; ++line)
        EXPECT_FALSE(Any(image, m_chart.Block(0).m_lineColours[static_cast<std::size_t>(line)],
                         plat::Rect(0, 0, 600, 320)));
    EXPECT_FALSE(Any(image, RGB(255, 255, 255), plat::Rect(0, 0, 45, 280)));  // no value labels
    EXPECT_TRUE(Any(image, RGB(255, 255, 255), plat::Rect(50, 20, 51, 290))); // the axis
}

TEST_F(TrendPainting, AFailedReadingStandsAtTheBottom) {
    SameId(0, 5, [](int i, int line) {
        return line == 1 && i == 4 ? std::string("data error") : std::to_string(10 + i);
    });
    Paint();
    const TIMEDATAEX& newest = m_chart.m_lineSamples[0].back();
    // The plot ends 30 pixels above the image's lower edge, at y = 290, and a reading that is not
    // a number is put there and marked as clipped.
    EXPECT_EQ(newest.m_y[1], 320 - 30);
    EXPECT_EQ(newest.m_clipped[1], 1);
    // As a bar: a dashed outline five pixels high.
    SameId(1, 5, [](int i, int line) {
        return line == 1 && i == 4 ? std::string("data error") : std::to_string(10 + i);
    });
    const QImage image = Paint();
    const TIMEDATAEX& bar = m_chart.m_barSamples[0].back();
    EXPECT_EQ(bar.m_clipped[1], 1);
    const plat::COLORREF colour = m_chart.Block(0).m_lineColours[1];
    // Five pixels to the right of the stored position lies within the bar.
    const int x0 = bar.m_x[1] + 5;
    // Rows 285 to 289 must hold the outline, and the next check finds none of its colour in rows
    // 250 to 283.
    EXPECT_TRUE(Any(image, colour, plat::Rect(x0, 285, x0 + static_cast<int>(m_chart.m_barWidth), 290)));
    EXPECT_FALSE(Any(image, colour, plat::Rect(x0, 250, x0 + 40, 284)));
}

TEST_F(TrendPainting, EqualReadingsGiveOneLabelHalfHeightAndFullDashedBars) {
    SameId(0, 5, [](int, int) { return std::string("42"); });
    const QImage image = Paint();
    EXPECT_EQ(m_chart.Block(0).m_maximum, 42);
    EXPECT_EQ(m_chart.Block(0).m_minimum, 42);
    // With maximum and minimum both 42 there is no span to scale by, so points stand halfway down
    // the plot: 20 + 270 / 2 = 155.
    const int middle = 20 + (290 - 20) / 2;
    EXPECT_EQ(m_chart.m_lineSamples[0].back().m_y[0], middle);
    EXPECT_TRUE(AnyBright(image, plat::Rect(0, middle - 10, 45, middle + 6))); // the one label
    // The usual label near the lower end must be missing, as it would repeat the same number.
    EXPECT_FALSE(AnyBright(image, plat::Rect(0, 260, 45, 290)));
    SameId(1, 2, [](int, int) { return std::string("42"); });
    const QImage bars = Paint();
    const TIMEDATAEX& bar = m_chart.m_barSamples[0].back();
    EXPECT_EQ(bar.m_clipped[0], 1);
    // The bar's colour in the plot's top two rows shows that it fills the full height.
    EXPECT_TRUE(
        Any(bars, m_chart.Block(0).m_lineColours[0], plat::Rect(bar.m_x[0] + 5, 20, bar.m_x[0] + 6, 22)));
}

// With an interval of 20 the slots end at 10:00:00, 09:59:40 and so on, and each reaches 10
// seconds back. 09:59:49 is 11 seconds before one end and 9 after the other, so it has no slot;
// 09:59:30 is exactly 10 before 09:59:40 and is taken.
TEST_F(TrendPainting, ABarSlotTakesOnlyPointsOfItsHalfInterval) {
    ChartProfileBlock& block = m_chart.Block(0);
    block.m_grouping = 1;
    block.m_drawStyle = 1;
    block.m_interval = 20;
    block.m_lineIds = {"000123", "", "", "", "", "", "", ""};
    m_chart.CountSeries();
    AddLiveChannelSample(0, 0, "5", "2025-06-15 10:00:00", "15-06-2025");
    AddLiveChannelSample(0, 0, "6", "2025-06-15 09:59:49", "15-06-2025"); // 11 s before: no slot
    AddLiveChannelSample(0, 0, "7", "2025-06-15 09:59:30", "15-06-2025"); // 10 s before the next slot end
    Refresh();
    Paint();
    std::vector<std::string> placed;
    for (const LIVEDATA& p : m_chart.m_shownPoints[0]) {
        placed.push_back(p.m_value);
        EXPECT_EQ(p.m_flag2, 1);
    }
    // The points were added newest first but come out oldest first.
    EXPECT_EQ(placed, (std::vector<std::string>{"7", "5"}));
    // An interval of 0 places nothing and ends.
    block.m_interval = 0;
    // The window is opened by hand because Refresh is not run again, so the empty result comes
    // from the interval and not from an empty window.
    block.m_windowStart = block.m_latestTime - 1000;
    m_chart.LoadChannelSeries();
    Paint();
    EXPECT_TRUE(m_chart.m_shownPoints[0].empty());
}

TEST_F(TrendPainting, SameIdTooltip) {
    SameId(0, 10);
    Paint();
    const TIMEDATAEX& s = m_chart.m_lineSamples[0].back();
    const std::string expected =
        "\nChannel Value: " + s.m_values[2] +
        "\r\nChannel No.: A03\r\nChannel Name: Tank level\r\nUpload Date: 15/06/2025\r\n"
        "Upload Time: 10:00:09\r\n\nDevice ID: 000123\r\nDevice Name: Pump house\r\n";
    const int x = s.m_x[2], y = s.m_y[2];
    EXPECT_EQ(m_chart.GetTipText(x, y), expected);
    // The box starts two pixels left of and above the point, so that corner still hits.
    EXPECT_EQ(m_chart.GetTipText(x - 2, y - 2), expected);
    EXPECT_NE(m_chart.GetTipText(x + 2, y), expected); // the box leaves out its right edge
    EXPECT_NE(m_chart.GetTipText(x, y + 2), expected);
    // The chart is 600 wide, so x = -1 and x = 600 are the first columns outside it.
    EXPECT_EQ(m_chart.GetTipText(-1, y), "");
    EXPECT_EQ(m_chart.GetTipText(600, y), "");
}

TEST_F(TrendPainting, ServerModeNamesComeFromTheDataCentre) {
    g_Settings.RunMode = 0;
    // The name is found in two steps: the device's entry gives the type T1, and that type's slot 3
    // gives the name for A03. The address book also knows 000123, as Pump house, so finding Centre
    // pump shows which source is used in server mode.
    g_NetDeviceList = {{"000123", "Centre pump", "T1"}};
    DeviceTypeDef type;
    type.m_enable[3] = 1;
    type.m_names[3] = "Centre tank";
    g_DeviceTypes = {{"T1", type}};
    ChartProfileBlock& block = m_chart.Block(0);
    block.m_title = "000123";
    block.m_lineIds = {"U01", "A03", "U05", "", "", "", "", ""};
    m_chart.CountSeries();
    // The year comes first here and the tooltip still reads 15/06/2025, so both orders of the date
    // have to be understood.
    AddLiveChartSample(m_chart, 0, {"0", "1", "2"}, {"1", "2", "3"}, "2025-06-15 10:00:00", "");
    Paint();
    const TIMEDATAEX& s = m_chart.m_lineSamples[0].back();
    auto tip = [&](int line) { return m_chart.GetTipText(s.m_x[line], s.m_y[line]); };
    EXPECT_NE(tip(0).find("Channel Name: AC2\r\nUpload Date: 15/06/2025\r\nUpload Time: 10:00:00\r\n"),
              std::string::npos);
    EXPECT_NE(tip(0).find("Device Name: Centre pump\r\n"), std::string::npos);
    EXPECT_NE(tip(1).find("Channel Name: Centre tank\r\n"), std::string::npos);
    // A channel with no name keeps its tooltip line, with nothing after the colon.
    EXPECT_NE(tip(2).find("Channel Name: \r\n"), std::string::npos);
}

TEST_F(TrendPainting, SameChannelTooltips) {
    SameChannel(0);
    Paint();
    const LIVEDATA& p = m_chart.m_shownPoints[1].back();
    const std::string tip = m_chart.GetTipText(p.m_x, p.m_y);
    EXPECT_EQ(tip, "\nChannel Value: " + p.m_value +
                       "\r\nChannel No.: A03\r\nChannel Name: \r\nCurrent Date: 15/06/2025\r\nCurrent Time: "
                       "10:30:00\r\n\nDevice ID: 000456\r\nDevice Name: Well\r\n");
    // A bar's box runs from ten pixels left of its point down to the chart's bottom edge.
    SameChannel(1);
    Paint();
    const LIVEDATA& bar = m_chart.m_shownPoints[0].back();
    // Row 319 is the last of the 320, far from the point itself, yet still belongs to the bar.
    EXPECT_NE(m_chart.GetTipText(bar.m_x - 10, 319).find("Device ID: 000123"), std::string::npos);
    EXPECT_EQ(m_chart.GetTipText(bar.m_x + 2, bar.m_y).find("Device ID: 000123"), std::string::npos);
}

TEST_F(TrendPainting, ATinyChartHasNoTooltips) {
    SameId(0, 10);
    Paint(60, 60);
    // At 60 by 60 the margins leave no room for a plot. The samples still have positions, so the
    // tooltip has to be refused because of the empty rectangle.
    EXPECT_TRUE(m_chart.m_drawRect.IsEmpty());
    const TIMEDATAEX& s = m_chart.m_lineSamples[0].back();
    EXPECT_EQ(m_chart.GetTipText(s.m_x[0], s.m_y[0]), "");
}

// The areas sit on the edges of the steps: 5000 is too small for a font, 5001 gives -4, and 700000
// and 700001 fall on either side of the last step.
TEST(TrendFonts, HeightByArea) {
    struct Case {
        int area, height;
    };
    for (const Case& c : {Case{5001, -4}, Case{10001, -2}, Case{40000, 0}, Case{60000, 2}, Case{120000, 6},
                          Case{160000, 10}, Case{200000, 12}, Case{700000, 18}, Case{700001, 19}}) {
        // Starting at 99 proves that the height was written, since 0 is a real result for an area
        // of 40000.
        int height = 99;
        EXPECT_TRUE(ChartFontHeight(c.area, height));
        EXPECT_EQ(height, c.height) << c.area;
    }
    // When the call returns false the caller's height must stay as it was, here 7.
    int height = 7;
    EXPECT_FALSE(ChartFontHeight(5000, height));
    EXPECT_EQ(height, 7);
}

} // namespace
