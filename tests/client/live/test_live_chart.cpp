// The chart graphics mode of the live view: records into the trend chart's samples and lines,
// the profile's settings read from its files (a title never names a file outside the profile's
// folder), the legend toggle, and the reset.
#include "LiveTestSupport.h"

#include "client/charts/CChartChInfoDisplay.h"
#include "client/charts/CDrawChartEx.h"
#include "client/charts/DefaultLineColours.h"
#include "client/live/CSelectPatternDlg.h"
#include "client/records/ChartSeries.h"
#include "client/widgets/CDeleteSetup.h"
#include "support/Hand.h"

#include <QMouseEvent>
#include <QTimer>

#include <functional>

namespace {

using namespace livetest;
using D = CLiveDataDlg;

// Every running timer of the page fires once, through its own timeout.
void FireTimers(QObject& page) {
    // The event carries the timer's own id, because QTimer emits its timeout just for that id.
    // sendEvent delivers at once, so the handlers have run when this returns and no test waits for
    // a real interval. Stopped timers are skipped, so nothing fires that the page has switched
    // off.
    for (QTimer* timer : page.findChildren<QTimer*>())
        if (timer->isActive()) {
            QTimerEvent event(timer->timerId());
            QCoreApplication::sendEvent(timer, &event);
        }
}

// The sample lists live outside the page and outlast a fixture, so they are emptied before and
// after each test. Without that, the checks for exact sample counts would depend on the order in
// which tests run.
class ChartMode : public LiveFixture {
protected:
    void SetUp() override {
        LiveFixture::SetUp();
        for (auto& list : LiveChartSeries)
            list.clear();
        for (auto& profile : LiveChannelSeries)
            for (auto& list : profile)
                list.clear();
        // Sections count profiles from 0, so Mode2 is the profile the tests call profile 3. The
        // mode number 2 is the one the display mode dialog returns for its chart graphics button.
        WriteProfileFile("ChartMode.ini", "[Mode2]\r\nChart_Mode=2\r\n");
    }
    void TearDown() override {
        for (auto& list : LiveChartSeries)
            list.clear();
        for (auto& profile : LiveChannelSeries)
            for (auto& list : profile)
                list.clear();
        LiveFixture::TearDown();
    }
    // The first file says what is charted, and the second, named after that subject, holds its
    // lines and colours. An empty subject writes no second file. Call this before ShowProfile3, so
    // that the files are there when the profile is shown.
    void Settings(const std::string& config, const std::string& subject, const std::string& subjectFile) {
        WriteProfileFile("GraphicsFolder2/ChartConfig.ini", config);
        if (!subject.empty())
            WriteProfileFile("GraphicsFolder2/" + subject + ".ini", subjectFile);
    }
    void ShowProfile3() {
        Command(5);
        Command(7);
        Page().Fire(D::ProfileButtonId(2));
        Paint();
    }
    // Returned by reference, so a test can also change the page's own block, as the drag test does
    // with m_grouping.
    ChartProfileBlock& Block() { return Page().Chart().Block(2); }
};

TEST_F(ChartMode, OneLoggerWithItsChannelsAsLines) {
    // Type=0 charts one logger and CHn names the channel drawn as line n. A colour is nine digits,
    // three for each part: 010020030 becomes RGB(10, 20, 30). CH2 gets a colour but no channel,
    // which is the odd case checked below.
    Settings("[CHART_TYPE]\r\nType=0\r\nDraw=0\r\nChannel=100001\r\n", "100001",
             "[CHART_COLOR]\r\nSystem=200200200\r\n[CH_SELECT]\r\nCH0=A01\r\nCH3=A12\r\n[CH_COLOR]\r\nCH0="
             "010020030\r\n"
             "CH2=001002003\r\nCH3=100100100\r\n");
    ShowProfile3();
    EXPECT_EQ(Block().m_title, "100001");
    EXPECT_EQ(Block().m_systemColour, plat::RGB(200, 200, 200));
    EXPECT_EQ(Block().m_lineIds[0], "A01");
    EXPECT_EQ(Block().m_lineColours[0], plat::RGB(10, 20, 30));
    // A line without a selection keeps its default colour even with a colour stored.
    EXPECT_EQ(Block().m_lineIds[2], "");
    EXPECT_EQ(Block().m_lineColours[2], DefaultLineColours[2]);
    EXPECT_EQ(Page().Legend().m_items[2][3], "A12");
    EXPECT_EQ(Page().Legend().m_textColours[2], plat::RGB(200, 200, 200));
    EXPECT_TRUE(Page().IsItemVisible(D::IDC_CHART));
    EXPECT_TRUE(Page().IsItemVisible(D::IDC_LEGEND));

    tagdatastruct record = Record("100001", "05-03-2024", "10:15:00", {"21.5"});
    record.m_A[12] = "7.5";
    Send(record);
    Send(Record("100002", "05-03-2024", "10:15:00", {"99"})); // another logger
    // One sample, not two: the record of 100002 is left out because the chart's subject is 100001.
    ASSERT_EQ(LiveChartSeries[2].size(), 1u);
    const TIMEDATAEX& sample = LiveChartSeries[2].front();
    EXPECT_EQ(sample.m_date, "05-03-2024");
    // m_time repeats the date before the time, although m_date holds the date as well.
    EXPECT_EQ(sample.m_time, "05-03-2024 10:15:00");
    EXPECT_EQ(sample.m_values[0], "21.5");
    EXPECT_EQ(sample.m_values[3], "7.5");
    // The refresh reloads the chart when new data came.
    Page().OnTimer(D::kChartTimer);
    EXPECT_FALSE(Page().NewDataFlag());
}

TEST_F(ChartMode, DraggingALoggerChartScrollsItsSamplesAndAChannelChartStays) {
    Settings("[CHART_TYPE]\r\nType=0\r\nDraw=0\r\nChannel=100001\r\n", "100001",
             "[CH_SELECT]\r\nCH0=A01\r\n");
    ShowProfile3();
    char time[16];
    // Each record's value is its own index, so the value of the first sample shown equals the
    // scroll offset. The clock text carries into minutes: i = 75 gives 10:01:15.
    for (int i = 0; i < 100; ++i) {
        std::snprintf(time, sizeof time, "10:%02d:%02d", i / 60, i % 60);
        Send(Record("100001", "05-03-2024", time, {std::to_string(i)}));
    }
    Page().OnTimer(D::kChartTimer);
    ASSERT_EQ(Page().Chart().m_liveOffsets[2], 20); // the newest 80 shown
    const QPoint centre = Page().ItemRect(D::IDC_CHART).center();
    Page().OnLButtonDown(centre);
    EXPECT_EQ(Page().Chart().m_profileFlags[2], 1);
    // Two pixels move the chart by one sample, so 10 px to the right takes the offset from 20 to
    // 15, and the first sample shown becomes the one with value 15.
    Page().OnMouseMove(centre + QPoint(10, 0), true); // to the right: older samples
    EXPECT_EQ(Page().Chart().m_liveOffsets[2], 15);
    EXPECT_EQ(Page().Chart().m_lineSamples[2].front().m_values[0], "15");
    Page().OnLButtonUp(centre + QPoint(10, 0));
    EXPECT_EQ(Page().Chart().m_profileFlags[2], 0);

    // The block is switched to channel grouping in place, with the samples kept. In a logger chart
    // 10 px to the left would move the offset from 15 to 20; here the drag must leave it alone.
    Block().m_grouping = 1;
    Page().OnLButtonDown(centre);
    Page().OnMouseMove(centre + QPoint(-10, 0), true);
    Page().OnLButtonUp(centre + QPoint(-10, 0));
    EXPECT_EQ(Page().Chart().m_liveOffsets[2], 15);
}

// The drag goes through the window with real mouse events and is interrupted by records and
// timers. The table gives the first sample that must be shown after each step, so a refresh that
// jumped back to the newest samples would fail at the step that caused it.
TEST_F(ChartMode, EachDragStepShowsHalfItsPixelsOlderWhateverHappensMeanwhile) {
    // Profile 3 charts logger 100001, profile 2 logger 100002: both get records during the drag.
    WriteProfileFile("ChartMode.ini", "[Mode1]\r\nChart_Mode=2\r\n[Mode2]\r\nChart_Mode=2\r\n");
    WriteProfileFile("GraphicsFolder1/ChartConfig.ini",
                     "[CHART_TYPE]\r\nType=0\r\nDraw=0\r\nChannel=100002\r\n");
    WriteProfileFile("GraphicsFolder1/100002.ini", "[CH_SELECT]\r\nCH0=A01\r\n");
    Settings("[CHART_TYPE]\r\nType=0\r\nDraw=0\r\nChannel=100001\r\n", "100001",
             "[CH_SELECT]\r\nCH0=A01\r\n");
    ShowProfile3();
    int own = 0, other = 0;
    // The counter is taken by reference and serves as both value and clock, so each call sends the
    // logger's next second. Record 100 comes at 10:01:40 with the value 100.
    auto record = [&](const char* id, int& i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", 10 + i / 3600, i / 60 % 60, i % 60);
        Send(Record(id, "05-03-2024", time, {std::to_string(i)}));
        ++i;
    };
    while (own < 100)
        record("100001", own);
    // The second logger gets 108 records, so its newest 80 would start at 28 instead of 20. A
    // mix-up between the two profiles would show in the first value.
    while (other < 108)
        record("100002", other);
    FireTimers(Page());
    ASSERT_EQ(Page().Chart().m_lineSamples[2].front().m_values[0], "20"); // the newest 80 of 100

    QWidget& top = *Page().window();
    const QRect chart = Page().ItemRect(D::IDC_CHART);
    const QPoint start = Page().mapTo(&top, chart.center());
    // Half the height plus 10 px puts the pointer below the chart's edge while x goes on as
    // before. This tests that the drag follows the pointer outside the chart.
    const QPoint below(0, chart.height() / 2 + 10); // off the chart
    Hand hand(top);
    QPoint at = start;
    // Movements are relative and add up in `at`, so press, moves and release share one path. The
    // steps depend on each other and must run in the order of the table.
    auto move = [&](QPoint by) {
        at += by;
        hand.Move(at);
    };
    const struct {
        const char* step;
        std::function<void()> act;
        int firstShown;
    } steps[] = {
        {"press", [&] { hand.Press(at); }, 20},
        {"10 px right",
         [&] {
             move({10, 0});
         },
         15},
        {"a record of the logger", [&] { record("100001", own); }, 15},
        {"the timers", [&] { FireTimers(Page()); }, 15},
        {"10 px right after them",
         [&] {
             move({10, 0});
         },
         10},
        {"a record of the other profile's logger", [&] { record("100002", other); }, 10},
        {"10 px right after it",
         [&] {
             move({10, 0});
         },
         5},
        {"4 px right, off the chart", [&] { move(QPoint(4, 0) + below); }, 3},
        {"4 px right, back on it", [&] { move(QPoint(4, 0) - below); }, 1},
        {"1 px: half a sample",
         [&] {
             move({1, 0});
         },
         1},
        {"1 px: the other half",
         [&] {
             // The half sample of the step before must be kept. Rounding each move by itself would
             // lose both single pixels and leave 1 shown instead of 0.
             move({1, 0});
         },
         0},
        {"past the oldest",
         [&] {
             move({2, 0});
         },
         0},
        {"40 px left: newer",
         [&] {
             // The offset stops at 0 and the 2 px beyond it are not remembered: 40 px back give
             // exactly 20. Had the overshoot counted, this step would end at 19.
             move({-40, 0});
         },
         20},
        {"release", [&] { hand.Release(at); }, 20},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(Page().Chart().m_lineSamples[2].front().m_values[0], std::to_string(s.firstShown))
            << s.step;
        // The window stays full at 80 samples at each step, also at the oldest end, where clamping
        // could otherwise have shortened it.
        EXPECT_EQ(Page().Chart().m_lineSamples[2].size(), 80u) << s.step;
    }
    // Let go, the chart follows the newest samples again.
    record("100001", own);
    FireTimers(Page());
    EXPECT_EQ(Page().Chart().m_lineSamples[2].back().m_values[0], "101");
    // A press whose release went elsewhere (a dialog took it): the next move without the
    // button drags nothing and lets the chart follow.
    hand.Press(start);
    hand.Hover(start + QPoint(20, 0));
    EXPECT_EQ(Page().Chart().m_lineSamples[2].back().m_values[0], "101");
    // FireTimers is not called this time, unlike after the release above; the chart must show
    // record 102 all the same.
    record("100001", own);
    EXPECT_EQ(Page().Chart().m_lineSamples[2].back().m_values[0], "102");
}

TEST_F(ChartMode, OneChannelWithLoggersAsLines) {
    // Type=1 turns the grouping round: the subject is the channel A02 and the CHn keys name
    // loggers. Each line then has its own sample list, LiveChannelSeries[profile][line].
    Settings("[CHART_TYPE]\r\nType=1\r\nDraw=0\r\nChannel=A02\r\n", "A02",
             "[CH_SELECT]\r\nCH0=100001\r\nCH1=100002\r\n[CH_COLOR]\r\nCH0=255000000\r\nCH1=000255000\r\n"
             "[CHART_TIME]\r\nInterval=30\r\n");
    ShowProfile3();
    EXPECT_EQ(Block().m_grouping, 1);
    EXPECT_EQ(Block().m_interval, 30);
    Send(Record("100002", "05-03-2024", "10:15:00", {"1", "2.5"}));
    Send(Record("100001", "05-03-2024", "10:15:05", {"1", "3.5"}));
    // 100002 is CH1, so its record lands in list 1 although it was sent first. The value is the
    // second of the record, 2.5, because A02 is charted.
    ASSERT_EQ(LiveChannelSeries[2][1].size(), 1u);
    EXPECT_EQ(LiveChannelSeries[2][1].front().m_value, "2.5");
    // Samples of a channel chart store their time with the year first: 05-03-2024 becomes
    // 2024-03-05. Samples of a logger chart keep the record's own date order.
    EXPECT_EQ(LiveChannelSeries[2][1].front().m_time, "2024-03-05 10:15:00");
    ASSERT_EQ(LiveChannelSeries[2][0].size(), 1u);
    EXPECT_EQ(LiveChannelSeries[2][0].front().m_value, "3.5");
    EXPECT_TRUE(LiveChartSeries[2].empty());
}

TEST_F(ChartMode, ATitleNamesNoFileOutsideTheProfileFolder) {
    // A settings file where a title of "../../Elsewhere" would lead: it is never read.
    WriteProfileFile("../Elsewhere.ini", "[CHART_COLOR]\r\nSystem=001001001\r\n[CH_SELECT]\r\nCH0=A01\r\n");
    // Two steps up from GraphicsFolder2 lead to the parent of the profile's folder, just where the
    // file above was put. The title is kept as text; a chart that had read that file would show
    // RGB(1, 1, 1) and A01 instead of the defaults.
    Settings("[CHART_TYPE]\r\nType=0\r\nChannel=../../Elsewhere\r\n", "", "");
    ShowProfile3();
    EXPECT_EQ(Block().m_title, "../../Elsewhere");
    EXPECT_EQ(Block().m_systemColour, plat::RGB(255, 255, 255));
    EXPECT_EQ(Block().m_lineIds[0], "");
    // The reset deletes nothing outside the folder either.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) { d.Fire(plat::IDOK); });
    Page().Fire(D::IDC_RESET);
    EXPECT_TRUE(plat::FileExists(ProfileFile("../Elsewhere.ini")));
    // With such a title the confirmed reset leaves the chart configuration filled, whereas for a
    // plain logger title it reads empty afterwards.
    EXPECT_NE(ReadFile(ProfileFile("GraphicsFolder2/ChartConfig.ini")), "");
}

TEST_F(ChartMode, AProfileWithoutItsFolderTakesTheDefaults) {
    // Settings is not called here, so GraphicsFolder2 has no files and the block must be filled
    // with the defaults alone.
    ShowProfile3();
    EXPECT_EQ(Block().m_grouping, 0);
    EXPECT_EQ(Block().m_title, "");
    EXPECT_EQ(Block().m_interval, 20);
    EXPECT_EQ(Block().m_systemColour, plat::RGB(255, 255, 255));
    for (std::size_t n = 0; n < 8; ++n)
        EXPECT_EQ(Block().m_lineColours[n], DefaultLineColours[n]) << n;
}

TEST_F(ChartMode, TheLegendGoesWithARightDoubleClickAndComesBackWithARightClick) {
    ShowProfile3();
    const QPoint inside = Page().ChartRect().ToQRect().center();
    Page().OnRButtonDown(inside);
    // A double click reaches the page as a press followed by the double-click message, so the test
    // sends both. The first press must not disturb the result, since a lone right press is what
    // brings the legend back.
    Page().OnRButtonDblClk(inside);
    EXPECT_EQ(Page().Chart().m_fillsPage[2], 1);
    EXPECT_FALSE(Page().IsItemVisible(D::IDC_LEGEND));
    EXPECT_EQ(Page().ItemRect(D::IDC_CHART), Page().ChartFullRect().ToQRect());
    // Back to the profile after another one: still without the legend.
    Page().Fire(D::ProfileButtonId(0));
    Page().Fire(D::ProfileButtonId(2));
    EXPECT_FALSE(Page().IsItemVisible(D::IDC_LEGEND));
    // The flag is kept per profile, which is why it outlasted the change to another profile and
    // back. A single right press clears it and gives the chart its smaller rectangle again.
    Page().OnRButtonDown(inside);
    EXPECT_EQ(Page().Chart().m_fillsPage[2], 0);
    EXPECT_TRUE(Page().IsItemVisible(D::IDC_LEGEND));
    EXPECT_EQ(Page().ItemRect(D::IDC_CHART), Page().ChartRect().ToQRect());
}

TEST_F(ChartMode, ResetDeletesTheSettingsAndEmptiesTheSamples) {
    Settings("[CHART_TYPE]\r\nType=0\r\nDraw=0\r\nChannel=100001\r\n", "100001",
             "[CH_SELECT]\r\nCH0=A01\r\n");
    ShowProfile3();
    Send(Record("100001", "05-03-2024", "10:15:00", {"21.5"}));
    ASSERT_EQ(LiveChartSeries[2].size(), 1u);
    // Cancel changes nothing.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) { d.Fire(plat::IDCANCEL); });
    Page().Fire(D::IDC_RESET);
    EXPECT_EQ(LiveChartSeries[2].size(), 1u);
    // The script has to be queued before the button is fired, because the confirmation dialog runs
    // inside that call. Only OK may delete anything; the Cancel above left the sample in place.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) { d.Fire(plat::IDOK); });
    Page().Fire(D::IDC_RESET);
    EXPECT_TRUE(LiveChartSeries[2].empty());
    EXPECT_FALSE(plat::FileExists(ProfileFile("GraphicsFolder2/100001.ini")));
    EXPECT_EQ(ReadFile(ProfileFile("GraphicsFolder2/ChartConfig.ini")), "");
    EXPECT_EQ(Block().m_title, "");
    EXPECT_EQ(Page().Legend().m_titles[2], "");
}

TEST_F(ChartMode, LeavingTheModeEmptiesItsData) {
    Settings("[CHART_TYPE]\r\nType=0\r\nChannel=100001\r\n", "100001", "[CH_SELECT]\r\nCH0=A01\r\n");
    ShowProfile3();
    Send(Record("100001", "05-03-2024", "10:15:00", {"21.5"}));
    // The mode dialog is answered with the split screen. The samples belong to the chart mode, so
    // they must be gone once the profile leaves it, and chart and legend are hidden together.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) { d.Fire(CSelectPatternDlg::IDC_SPLIT_SCREEN); });
    Page().Fire(D::IDC_DISPLAY_MODE);
    EXPECT_EQ(ProfileDisplayModes[2], ModeSplit);
    EXPECT_TRUE(LiveChartSeries[2].empty());
    EXPECT_FALSE(Page().IsItemVisible(D::IDC_CHART));
    EXPECT_FALSE(Page().IsItemVisible(D::IDC_LEGEND));
}

} // namespace
