// The history view itself: what each display mode shows, where the file buttons go, the
// profile buttons and the refusal while a download runs, the command message, zooming and
// dragging panes, enlarging the chart, the chart style chooser and the tooltips.
#include "HistoryTestSupport.h"

#include "client/charts/CChangeChartDlg.h"
#include "client/charts/CChartChInfoDisplay.h"
#include "support/Hand.h"

#include <QImage>
#include <QTest>

namespace {

using namespace historytest;
using D = CHistoryDataDlg;

// Base for the tests below. Settings, chart files and display modes go into the program's globals
// and the test folder, then Open() shows the view on them. Tests drive it with Fire, window
// messages or mouse events and read back its controls, globals and prompts.
class HistoryView : public HistoryFixture {
protected:
    // With runDownload off, a query leaves just its request in the host's downloadRequests, so a
    // test decides itself which records arrive and when.
    void SetUp() override {
        HistoryFixture::SetUp();
        m_host->runDownload = false;
    }
    // Reads the pixel one in from the left edge, 300 down. The legend starts at x 2 and the data
    // list at x 5, so x 1 meets the view's own background and not a control.
    QColor CentrePixel() {
        const QImage image = m_view->grab().toImage();
        return image.pixelColor(1, 300);
    }
    // Profile 0 charts logger AAA001 by the same-ID grouping: `count` samples a minute apart,
    // each reading its index.
    void SameIdChart(int count) {
        // Samples are appended oldest first, so the value of a sample is also its position: with
        // 100 of them the newest reads 99. Callers fill the series and write the chart before
        // Open().
        ProfileDisplayModes[0] = D::ModeChart;
        WriteChart(0, 0, "AAA001", {"A01"});
        for (int n = 0; n < count; ++n) {
            TIMEDATAEX s;
            s.m_time = plat::FormatLocalTime("%d-%m-%Y %H:%M:%S", 1700000000 + 60 * n);
            // The format puts dd-mm-yyyy first, so the first ten characters are the date alone.
            s.m_date = s.m_time.substr(0, 10);
            s.m_values[0] = std::to_string(n);
            HistoryChartSeries[0].push_back(s);
        }
    }
    // Ids come back in the order of the list in the loop. Expected vectors are compared place by
    // place, so they must name their ids in that same order.
    std::vector<int> Shown() const {
        std::vector<int> ids;
        for (int id : {D::IDC_QUERY, D::IDC_SNAPSHOT, D::IDC_SELECT_CHART, D::IDC_EXPORT, D::IDC_IMPORT,
                       D::IDC_LIST, D::IDC_CHART, D::IDC_LEGEND})
            if (m_view->IsItemVisible(id))
                ids.push_back(id);
        return ids;
    }
};

// One row of the table below: a display mode and run mode, with the controls and background they
// should give.
struct ModeCase {
    const char* name;
    int mode;
    // In the chart and listing rows, 1 offers the export and import buttons and 0 leaves them out.
    int runMode;
    std::vector<int> shown;
    QColor background; // in the view's lower left corner
};

class HistoryModes : public HistoryView, public ::testing::WithParamInterface<ModeCase> {};

// Uses profile 4, whose mode is set before the view opens, and then selects it by its button. That
// way the controls result from switching profiles and not just from the opening state.
TEST_P(HistoryModes, EachModeShowsItsControls) {
    const ModeCase& c = GetParam();
    g_Settings.RunMode = c.runMode;
    ProfileDisplayModes[4] = c.mode;
    // Gives the split-screen row a pane layout; the same line runs for the other modes too.
    SplitStyleTable[4] = "2";
    Open().Fire(D::ProfileButtonId(4));
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(CentrePixel(), c.background);
    // The chosen button 4 and the unchosen button 0 must carry different pictures.
    EXPECT_EQ(m_view->ProfileButtonPicture(4), 195);
    EXPECT_EQ(m_view->ProfileButtonPicture(0), 151);
}

// Split, HMI and no mode leave black at the sampled pixel; chart, listing and an unknown mode
// leave the dark grey.
const QColor kBlack(0, 0, 0);
const QColor kDark(40, 40, 40);

// Mode 7 lies outside the modes 0 to 4 and must show no controls on the dark background. The
// lambda turns each row's name into part of the test's name, so names must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Modes, HistoryModes,
    ::testing::Values(
        // Split screen draws its panes (black panels) and offers the pane style.
        ModeCase{"Split", 0, 1, {D::IDC_QUERY, D::IDC_SNAPSHOT, D::IDC_SELECT_CHART}, kBlack},
        ModeCase{"Hmi", 1, 1, {}, kBlack},
        ModeCase{"Chart",
                 2,
                 1,
                 {D::IDC_QUERY, D::IDC_SNAPSHOT, D::IDC_SELECT_CHART, D::IDC_EXPORT, D::IDC_IMPORT,
                  D::IDC_CHART, D::IDC_LEGEND},
                 kDark},
        ModeCase{"ChartServer",
                 2,
                 0,
                 {D::IDC_QUERY, D::IDC_SNAPSHOT, D::IDC_SELECT_CHART, D::IDC_CHART, D::IDC_LEGEND},
                 kDark},
        ModeCase{"Listing",
                 3,
                 1,
                 {D::IDC_QUERY, D::IDC_SNAPSHOT, D::IDC_EXPORT, D::IDC_IMPORT, D::IDC_LIST},
                 kDark},
        ModeCase{"ListingServer", 3, 0, {D::IDC_QUERY, D::IDC_SNAPSHOT, D::IDC_LIST}, kDark},
        ModeCase{"None", 4, 1, {}, kBlack}, ModeCase{"Unknown", 7, 1, {}, kDark}),
    [](const auto& info) { return std::string(info.param.name); });

// The messages are painted, not held in a control, so there is no text to read back. The test
// counts pure white pixels in the 30 rows starting at half height instead.
TEST_F(HistoryView, TheMessagesOfHmiAndNoModeAreDrawnInTheMiddle) {
    ProfileDisplayModes[0] = D::ModeHmi;
    ProfileDisplayModes[1] = D::ModeNone;
    Open();
    for (int p : {0, 1}) {
        m_view->Fire(D::ProfileButtonId(p));
        const QImage image = m_view->grab().toImage();
        int white = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y = image.height() / 2; y < image.height() / 2 + 30; ++y)
                white += image.pixelColor(x, y) == QColor(255, 255, 255);
        // The bound is loose on purpose of fonts: any drawn line of text should pass it, while an
        // empty band gives 0.
        EXPECT_GT(white, 200) << p;
    }
}

// Tools fill 40-pixel places from the right edge. The listing has no chart chooser, so the third
// place falls free and export moves from R - 160 to R - 120, import from R - 200 to R - 160.
TEST_F(HistoryView, FileButtonsMoveOnePlaceRightInTheDataListing) {
    ProfileDisplayModes[0] = D::ModeChart;
    ProfileDisplayModes[1] = D::ModeListing;
    D& view = Open();
    view.grab(); // the first paint places the toolbar
    const int R = view.width();
    EXPECT_EQ(view.ItemRect(D::IDC_QUERY), QRect(R - 40, 0, 40, 28));
    EXPECT_EQ(view.ItemRect(D::IDC_SNAPSHOT), QRect(R - 80, 0, 40, 28));
    EXPECT_EQ(view.ItemRect(D::IDC_SELECT_CHART), QRect(R - 120, 0, 40, 28));
    EXPECT_EQ(view.ItemRect(D::IDC_EXPORT), QRect(R - 160, 0, 40, 28));
    EXPECT_EQ(view.ItemRect(D::IDC_IMPORT), QRect(R - 200, 0, 40, 28));
    view.Fire(D::ProfileButtonId(1));
    EXPECT_EQ(view.ItemRect(D::IDC_EXPORT), QRect(R - 120, 0, 40, 28));
    EXPECT_EQ(view.ItemRect(D::IDC_IMPORT), QRect(R - 160, 0, 40, 28));
    // Profile buttons are placed from the left in the same 40-pixel steps: button 9 starts at 9 *
    // 40 = 360.
    EXPECT_EQ(view.ItemRect(D::ProfileButtonId(9)), QRect(360, 0, 40, 28));
    // The data list and the chart areas below the button band.
    EXPECT_EQ(view.ItemRect(D::IDC_LIST), QRect(5, 28, 942 - 3 - 5, 609 - 80 - 28));
    // plat::Rect takes four edges, while QRect above takes a corner and a size. For the 942 by 609
    // view, 942 / 5 is 188 in whole numbers, so the legend spans x 2 to 188 and the chart 190 to
    // 940, both from y 28 to 529.
    EXPECT_EQ(view.NormalChartRect(), plat::Rect(942 / 5 + 2, 28, 942 - 2, 609 - 80));
    EXPECT_EQ(view.LegendRect(), plat::Rect(2, 28, 942 / 5, 609 - 80));
}

// Each of the five commands must be refused with its own prompt, and must leave nothing behind:
// the profile stays 0, no dialog opens and no snapshot file is written.
TEST_F(HistoryView, NoProfileChangeWhileADownloadRuns) {
    ProfileDisplayModes[3] = D::ModeListing;
    D& view = Open();
    HistoryDownloadIdle = false;
    // The int casts give the braced list a single element type, without which the loop could not
    // deduce it.
    for (int id : {D::ProfileButtonId(3), int(D::IDC_SELECT_CHART), int(D::IDC_SNAPSHOT), int(D::IDC_IMPORT),
                   int(D::IDC_EXPORT)})
        view.Fire(id);
    EXPECT_EQ(CurrentHistoryProfile.load(), 0);
    EXPECT_EQ(m_prompts->Texts(), std::vector<std::string>(5, "Retrieving data in progress\u2026"));
    EXPECT_TRUE(m_prompts->modalRuns.empty());
    EXPECT_FALSE(plat::FileExists(m_folder + "/History_data.jpeg"));
}

// Code 1 clears by mode: the split profile loses its message list and the chart profile its
// series, while the listing profile's two messages survive. The analysis and import flags are
// cleared for all ten profiles.
TEST_F(HistoryView, ResetEmptiesEveryProfileOfItsMode) {
    ProfileDisplayModes[0] = D::ModeSplit;
    ProfileDisplayModes[1] = D::ModeChart;
    ProfileDisplayModes[2] = D::ModeListing;
    D& view = Open();
    g_RecvMsgLists[0].resize(3);
    g_RecvMsgLists[2].resize(2); // not a split-screen profile: kept
    HistoryChartSeries[1].resize(4);
    // Both flag arrays are filled with 1 first, so the zeros checked afterwards can come from
    // nothing but the reset.
    HistoryDataAnalysis.fill(1);
    HistoryChartImported.fill(1);
    view.SendMessage(WM_HISTORY_COMMAND, 0, 1);
    EXPECT_TRUE(g_RecvMsgLists[0].empty());
    EXPECT_EQ(g_RecvMsgLists[2].size(), 2u);
    EXPECT_TRUE(HistoryChartSeries[1].empty());
    EXPECT_EQ(HistoryDataAnalysis, (std::array<std::uint8_t, 10>{}));
    EXPECT_EQ(HistoryChartImported, (std::array<std::uint8_t, 10>{}));
}

TEST_F(HistoryView, ColumnsFollowTheRunModeAndStartWithOneEmptyRow) {
    D& view = Open();
    ASSERT_EQ(view.List()->columnCount(), 39);
    EXPECT_EQ(view.List()->horizontalHeaderItem(38)->text(), "O04");
    EXPECT_EQ(view.List()->columnWidth(1), 110);
    view.List()->insertRow(0);
    g_Settings.RunMode = 0;
    // Code 7 rebuilds the list for the run mode just set: 39 columns ending in O04 become 55
    // ending in AC3, and the row inserted above does not add to the single row left.
    view.SendMessage(WM_HISTORY_COMMAND, 0, 7);
    ASSERT_EQ(view.List()->columnCount(), 55);
    EXPECT_EQ(view.List()->horizontalHeaderItem(0)->text(), "Header");
    EXPECT_EQ(view.List()->horizontalHeaderItem(54)->text(), "AC3");
    EXPECT_EQ(view.List()->rowCount(), 1);
    // Other codes, and codes 4 and 5 without a source, change nothing.
    for (auto [w, l] : {std::pair{0, 4}, {3, 4}, {0, 5}, {0, 6}, {0, 8}})
        EXPECT_EQ(view.SendMessage(WM_HISTORY_COMMAND, w, l), 0);
    EXPECT_EQ(view.List()->rowCount(), 1);
}

// ---- panes

class HistoryPanes : public HistoryView {
protected:
    // Profile 0 split `style` with pane k showing A01 of logger k, queried (the host runs no
    // download) and told its records, `points` per logger, as the download would.
    D& Panes(const std::string& style, int points) {
        // Modes, pane files and address book entries are in place before the view opens. All nine
        // panes are written whatever the style, so one helper serves pages of one pane as well as
        // nine.
        ProfileDisplayModes[0] = D::ModeSplit;
        SplitStyleTable[0] = style;
        for (int k = 0; k < 9; ++k) {
            WritePane(0, k, Logger(k), "A01");
            AddToBook(Logger(k), 0);
        }
        D& view = Open();
        const std::time_t now = std::time(nullptr);
        // The script must be queued before the query is fired, because the query opens the range
        // dialog at once and the script answers it. The range does not limit the records added
        // below, which are dated 2023 and still all reach the panes.
        m_prompts->modalScripts.push_back(PickRange(now - 3600, now - 60));
        view.Fire(D::IDC_QUERY);
        EXPECT_EQ(m_host->downloadRequests, std::vector<plat::LPARAM>{1});
        // Time is the outer loop, so every logger's records stay oldest first in the shared list
        // while the loggers alternate within it.
        for (int n = 0; n < points; ++n)
            for (int k = 0; k < 9; ++k) {
                RecvMsgStruct r;
                r.m_deviceId = Logger(k);
                r.m_analog[1].m_present = 1;
                // Entry 1 holds channel A01, the one each pane shows. Readings climb from 0 to 39
                // and start again: point 45 reads 5.
                r.m_analog[1].m_value = std::to_string(n % 40);
                r.m_uploadTime = plat::FormatLocalTime("%H:%M:%S", 1700000000 + 60 * n);
                r.m_uploadDate = "14/11/2023";
                g_RecvMsgLists[0].push_back(r);
            }
        // Code 0 tells the view that the records have arrived; it sorts them into the data of each
        // pane, checked here on the last one.
        view.SendMessage(WM_HISTORY_COMMAND, 0, 0);
        EXPECT_EQ(HistoryPaneData[0][8].size(), static_cast<std::size_t>(points));
        EXPECT_EQ(view.PaneStyleOfPane(8), 101);
        return view;
    }
    // Valid for one-digit k: Logger(8) is L00008.
    static std::string Logger(int k) { return "L0000" + std::to_string(k); }
};

TEST_F(HistoryPanes, ARightDoubleClickZoomsAPaneAndARightClickEndsIt) {
    D& view = Panes("3", 10);
    view.grab();
    // Pane rectangles are laid out by painting, hence the grab before this line. It is a copy,
    // since the pane's own rectangle changes with the zoom and the old one is compared at the end.
    const plat::Rect fifth = view.Pane(5).m_paneRect;
    ASSERT_FALSE(fifth.IsEmpty());
    const QPoint inFifth(fifth.left + 5, fifth.top + 5);
    DoubleClick(view, Qt::RightButton, inFifth);
    EXPECT_EQ(view.ZoomedPane(), 5);
    // The flag is 1 while a pane of the profile is zoomed and -1 when none is.
    EXPECT_EQ(HistoryZoomFlags[0], 1);
    // The mouse event changes the zoom state; the new rectangle and capacity are read after
    // another paint. Zoomed, the pane fills the view below the button band and has room for 140
    // points.
    view.grab();
    EXPECT_EQ(view.Pane(5).m_paneRect, plat::Rect(0, 28, view.width(), view.height()));
    EXPECT_EQ(view.Pane(5).m_capacity, 140);
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, QPoint(10, 40));
    EXPECT_EQ(HistoryZoomFlags[0], -1);
    view.grab();
    EXPECT_EQ(view.Pane(5).m_paneRect, fifth);
    EXPECT_EQ(view.Pane(0).m_paneRect.left, 0);
}

// The lone pane already fills the view below the button band, so the double click must leave the
// flag at -1 and the rectangle as it was.
TEST_F(HistoryPanes, AOnePanePageNeverZooms) {
    D& view = Panes("1", 10);
    view.grab();
    DoubleClick(view, Qt::RightButton, QPoint(200, 200));
    EXPECT_EQ(HistoryZoomFlags[0], -1);
    EXPECT_EQ(view.ZoomedPane(), 0);
    EXPECT_EQ(view.Pane(0).m_paneRect, plat::Rect(0, 28, view.width(), view.height()));
}

TEST_F(HistoryPanes, ADragShowsOlderPointsOfThePaneUnderThePointer) {
    // Nine panes show 60 points each; 100 are loaded.
    D& view = Panes("3", 100);
    view.grab();
    ChartWindow& pane = view.Pane(4);
    ASSERT_EQ(pane.m_capacity, 60);
    // 100 loaded points less the 60 that fit leave 40 older ones out of view.
    EXPECT_EQ(pane.m_scrollOffset, 40);
    const QPoint start(pane.m_paneRect.left + 100, pane.m_paneRect.top + 80);
    Press(view, Qt::LeftButton, start);
    MoveTo(view, start + QPoint(21, 0));
    EXPECT_EQ(view.ActivePane(), 4);
    EXPECT_EQ(pane.m_scrollOffset, 31);
    // The front of m_points is the newest point shown. A drag of 21 pixels at half a point per
    // pixel gives 10 whole points, so the front goes from point 99 to 89, which reads 89 % 40 = 9.
    EXPECT_EQ(pane.m_points.front().m_value, std::to_string((100 - 10 - 1) % 40));
    Release(view, Qt::LeftButton, start + QPoint(21, 0));
    // After the release, further movement must not scroll.
    MoveTo(view, start + QPoint(60, 0));
    EXPECT_EQ(pane.m_scrollOffset, 31);
}

TEST_F(HistoryPanes, HoveringAPointShowsItsReadingAndOtherStylesComeFromTheChooser) {
    D& view = Panes("2", 10);
    view.grab();
    ChartWindow& pane = view.Pane(1);
    ASSERT_FALSE(pane.m_positioned.empty());
    // Painting fills m_positioned, newest first, with positions relative to the pane, so the
    // pane's corner is added below. With 10 points the newest reads 9.
    const TimeData& newest = pane.m_positioned.front();
    MoveTo(view, QPoint(pane.m_paneRect.left + newest.m_x, pane.m_paneRect.top + newest.m_y));
    EXPECT_NE(view.TipText().find("Channel Value : 9\n"), std::string::npos) << view.TipText();
    EXPECT_NE(view.TipText().find("Device ID: L00001"), std::string::npos);
    EXPECT_EQ(view.toolTip().toStdString(), view.TipText());
    // Profile buttons end at x 400 and the split tools begin at R - 120, so x 450 lies between
    // them.
    MoveTo(view, QPoint(450, 10)); // over the empty band of the toolbar
    EXPECT_EQ(view.TipText(), "");

    // The chooser with dots and lines current: bars.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) {
        EXPECT_EQ(static_cast<CChangeChartDlg&>(d).m_currentStyle, 101);
        d.Fire(CChangeChartDlg::IDC_BOTTOM);
    });
    view.Fire(D::IDC_SELECT_CHART);
    EXPECT_EQ(view.PaneStyle(0), 102);
    EXPECT_EQ(view.PaneStyleOfPane(3), 102);
    // An empty queue proves that the chooser opened and that the check inside the script ran.
    EXPECT_TRUE(m_prompts->modalScripts.empty());
}

// No records have been asked for, so the chooser is replaced by a prompt and no dialog runs.
TEST_F(HistoryView, ThePaneStyleIsOnlyChosenAfterAQuery) {
    ProfileDisplayModes[0] = D::ModeSplit;
    Open().Fire(D::IDC_SELECT_CHART);
    EXPECT_EQ(m_prompts->Texts(), std::vector<std::string>{"Please query data first."});
    EXPECT_TRUE(m_prompts->modalRuns.empty());
}

// ---- trend chart

TEST_F(HistoryView, ARightDoubleClickEnlargesTheChartForItsProfileOnly) {
    ProfileDisplayModes[0] = D::ModeChart;
    ProfileDisplayModes[1] = D::ModeChart;
    D& view = Open();
    const plat::Rect normal = view.NormalChartRect();
    // The point lies in the normal chart area, 50 pixels in from its corner.
    const QPoint inChart(normal.left + 50, normal.top + 50);
    DoubleClick(view, Qt::RightButton, inChart);
    EXPECT_EQ(view.ItemRect(D::IDC_CHART), view.EnlargedChartRect().ToQRect());
    EXPECT_FALSE(view.IsItemVisible(D::IDC_LEGEND));
    // Switching to profile 1 brings back the normal layout with its legend; returning to profile 0
    // must find its enlargement remembered.
    view.Fire(D::ProfileButtonId(1));
    EXPECT_EQ(view.ItemRect(D::IDC_CHART), normal.ToQRect());
    EXPECT_TRUE(view.IsItemVisible(D::IDC_LEGEND));
    view.Fire(D::ProfileButtonId(0));
    EXPECT_EQ(view.ItemRect(D::IDC_CHART), view.EnlargedChartRect().ToQRect());
    EXPECT_FALSE(view.IsItemVisible(D::IDC_LEGEND));
    // A single right click ends the enlargement. This point is left of the normal chart, where the
    // hidden legend belongs, so the click need not fall in the normal area.
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, QPoint(10, 100));
    EXPECT_EQ(view.ItemRect(D::IDC_CHART), normal.ToQRect());
    EXPECT_TRUE(view.IsItemVisible(D::IDC_LEGEND));
}

// Selecting a profile copies its chart file into both the chart's block and the legend, so the two
// are checked side by side. Bars, draw style 1, hold for the same-ID grouping; a same-channel
// chart goes back to style 0.
TEST_F(HistoryView, ChartSettingsAreReadAtSelectionAndBarsLeaveASameChannelChart) {
    ProfileDisplayModes[0] = D::ModeChart;
    WriteChart(0, 0, "AAA001", {"A01", "A03"});
    D& view = Open();
    const ChartProfileBlock& block = view.Chart()->Block(0);
    EXPECT_EQ(block.m_title, "AAA001");
    EXPECT_EQ(block.m_lineIds[1], "A03");
    EXPECT_EQ(block.m_interval, 300);
    EXPECT_EQ(block.m_systemColour, plat::RGB(200, 200, 200));
    EXPECT_EQ(view.Legend()->m_titles[0], "AAA001");
    EXPECT_EQ(view.Legend()->m_items[0][1], "A03");
    EXPECT_EQ(view.Legend()->m_textColours[0], plat::RGB(200, 200, 200));

    m_prompts->modalScripts.push_back([](plat::Dialog& d) {
        EXPECT_EQ(static_cast<CChangeChartDlg&>(d).m_kind, 2);
        d.Fire(CChangeChartDlg::IDC_BOTTOM); // bars
    });
    view.Fire(D::IDC_SELECT_CHART);
    EXPECT_EQ(view.ChartDrawStyle(0), 1);
    EXPECT_EQ(view.Chart()->Block(0).m_drawStyle, 1);

    // Rewrites the file with grouping 1: the channel is now the title and the loggers are the
    // lines. Firing the button of the profile already current is enough to have it read again.
    WriteChart(0, 1, "A01", {"AAA001"});
    view.Fire(D::ProfileButtonId(0));
    EXPECT_EQ(view.Chart()->Block(0).m_grouping, 1);
    EXPECT_EQ(view.ChartDrawStyle(0), 0);
    EXPECT_EQ(view.Chart()->Block(0).m_drawStyle, 0);
    EXPECT_EQ(view.Legend()->m_legendKinds[0], 1);
}

TEST_F(HistoryView, ADragScrollsASameIdChartOnly) {
    SameIdChart(100);
    D& view = Open();
    CDrawChartEx& chart = *view.Chart();
    ASSERT_EQ(chart.m_lineSamples[0].size(), 80u);
    // The newest 80 of 100 samples are shown, so the first is number 20. The 20-pixel drag below
    // goes 10 samples back, to number 10.
    EXPECT_EQ(chart.m_lineSamples[0].front().m_values[0], "20");
    const QPoint start = view.ItemRect(D::IDC_CHART).center();
    Press(view, Qt::LeftButton, start);
    MoveTo(view, start + QPoint(20, 0));
    EXPECT_EQ(chart.m_lineSamples[0].front().m_values[0], "10");
    Release(view, Qt::LeftButton, start + QPoint(20, 0));
}

// Follows one hand through several drags. Two pixels make one sample, half samples carry over to
// the next move, and a drag begun on the chart keeps going when the pointer leaves it.
TEST_F(HistoryView, EachChartDragStepShowsHalfItsPixelsOlderAlsoOffTheChart) {
    SameIdChart(200);
    D& view = Open();
    const CDrawChartEx& chart = *view.Chart();
    ASSERT_EQ(chart.m_lineSamples[0].front().m_values[0], "120"); // the newest 80 of 200
    QWidget& top = *view.window();
    // Near the chart's left edge, with the legend beside it: off the chart is a few pixels left.
    const QRect area = view.ItemRect(D::IDC_CHART);
    ASSERT_TRUE(view.LegendRect().Contains(QPoint(area.left() - 100, area.top() + 50)));
    // The hand works on the top window, so the point is mapped to its coordinates. It starts 10
    // pixels inside the chart: 14 to the left is already 4 pixels outside, on the legend.
    const QPoint start = view.mapTo(&top, QPoint(area.left() + 10, area.top() + 50));
    Hand hand(top);
    QPoint at = start;
    // The steps share `at` by reference and each begins where the last ended, so their order
    // matters. From 70, 10 pixels right give 65, 24 left give 77, 4 more 79 and 28 right 65 again.
    // The 120 pixels left would make 64 + 60 = 124, past the last full window at 120, and the view
    // stays at 64 instead of stopping at 120.
    const struct {
        const char* step;
        std::function<void()> act;
        int firstShown;
    } steps[] = {
        {"a press on the legend", [&] { hand.Press(at - QPoint(14, 0)); }, 120},
        {"moved onto the chart: no drag began", [&] { hand.Move(at); }, 120},
        {"a release", [&] { hand.Release(at); }, 120},
        {"a press on the chart", [&] { hand.Press(at); }, 120},
        {"100 px right", [&] { hand.Move(at += QPoint(100, 0)); }, 70},
        {"a release", [&] { hand.Release(at); }, 70},
        {"a press near its left edge", [&] { hand.Press(at = start); }, 70},
        {"10 px right", [&] { hand.Move(at += QPoint(10, 0)); }, 65},
        {"24 px left, off the chart", [&] { hand.Move(at -= QPoint(24, 0)); }, 77},
        {"4 px further left", [&] { hand.Move(at -= QPoint(4, 0)); }, 79},
        {"28 px right, back on it", [&] { hand.Move(at += QPoint(28, 0)); }, 65},
        {"1 px: half a sample", [&] { hand.Move(at += QPoint(1, 0)); }, 65},
        {"1 px: the other half", [&] { hand.Move(at += QPoint(1, 0)); }, 64},
        {"120 px left: past the newest", [&] { hand.Move(at -= QPoint(120, 0)); }, 64},
        {"a release", [&] { hand.Release(at); }, 64},
        {"a press whose release went elsewhere", [&] { hand.Press(at = start); }, 64},
        {"the next move without the button", [&] { hand.Hover(at += QPoint(10, 0)); }, 64},
        {"and a move with it: the drag has ended", [&] { hand.Move(at += QPoint(10, 0)); }, 64},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(chart.m_lineSamples[0].front().m_values[0], std::to_string(s.firstShown)) << s.step;
        // Scrolling must keep the window full, so 80 samples are shown after every step.
        EXPECT_EQ(chart.m_lineSamples[0].size(), 80u) << s.step;
    }
}

TEST_F(HistoryView, HoveringAChartSampleShowsItsReadingAndLeavingItClearsTheTip) {
    ProfileDisplayModes[0] = D::ModeChart;
    WriteChart(0, 0, "AAA001", {"A01", "A02"});
    for (int n = 0; n < 5; ++n) {
        TIMEDATAEX s;
        s.m_time = plat::FormatLocalTime("%d-%m-%Y %H:%M:%S", 1700000000 + 300 * n);
        s.m_date = s.m_time.substr(0, 10);
        s.m_values[0] = std::to_string(10 + n);
        s.m_values[1] = std::to_string(20 + n);
        HistoryChartSeries[0].push_back(s);
    }
    D& view = Open();
    view.grab(); // places the samples
    // In the chart's samples the newest is at the back, unlike the panes, where it is at the
    // front. Each sample keeps a position per channel, relative to the chart's corner; index 1 is
    // A02, whose last value is 20 + 4 = 24.
    const TIMEDATAEX& newest = view.Chart()->m_lineSamples[0].back();
    ASSERT_EQ(newest.m_values[1], "24");
    const QPoint chart = view.ItemRect(D::IDC_CHART).topLeft();
    MoveTo(view, chart + QPoint(newest.m_x[1], newest.m_y[1]));
    EXPECT_NE(view.TipText().find("Channel Value: 24\r\nChannel No.: A02\r\n"), std::string::npos)
        << view.TipText();
    EXPECT_EQ(view.toolTip().toStdString(), view.TipText());
    // Over the legend there is nothing to tell.
    MoveTo(view, QPoint(view.LegendRect().left + 20, view.LegendRect().top + 20));
    EXPECT_EQ(view.TipText(), "");
    EXPECT_TRUE(view.toolTip().isEmpty());
}

} // namespace
