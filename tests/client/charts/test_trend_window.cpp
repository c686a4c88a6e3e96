// The trend chart's data: loading and scrolling the shown samples, the same-channel time
// window (daylight saving, past 2038), the value range and the shown points.
#include "ChartsTestSupport.h"
#include "client/charts/CDrawChartEx.h"
#include "client/charts/DefaultLineColours.h"
#include "client/charts/TrendSeries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Runs a case in one time zone and puts the process's back afterwards.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // Copied into a string before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        // The C library takes up the changed variable here; without it, later conversions could go
        // on using the previous zone.
        tzset();
    }
    ~TimeZone() {
        if (m_old.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_old.c_str(), 1);
        // Needed after the variable is put back, or the tests that follow could still convert
        // times in this case's zone.
        tzset();
    }

private:
    // Empty when TZ was not set; the destructor then removes the variable.
    std::string m_old;
};

// Fills the global lists directly instead of through the add calls, so a test decides exactly what
// the chart finds when it loads, scrolls or searches them.
class TrendWindow : public ChartFixture {
protected:
    // Replaces the profile's list with samples numbered from 0 that carry no time, so a window of
    // them can be checked by position. The chart is not told; a test calls LoadLiveSeries
    // afterwards.
    void FillSamples(int profile, int count) {
        LiveChartSeries[static_cast<std::size_t>(profile)].clear();
        for (int i = 0; i < count; ++i) {
            TIMEDATAEX s;
            s.m_values[0] = std::to_string(i);
            LiveChartSeries[static_cast<std::size_t>(profile)].push_back(s);
        }
    }
    std::vector<int> Shown(const TimeDataExList& list) const {
        std::vector<int> out;
        for (const TIMEDATAEX& s : list)
            out.push_back(std::stoi(s.m_values[0]));
        return out;
    }
    // Both ends are included: Range(1, 80) holds 80 numbers.
    static std::vector<int> Range(int first, int last) {
        std::vector<int> out;
        for (int i = first; i <= last; ++i)
            out.push_back(i);
        return out;
    }
    // The date is one constant that does not match the 2026 times given to most points, so those
    // tests rest on the time text alone.
    static LIVEDATA Point(const std::string& value, const std::string& time) {
        LIVEDATA p;
        p.m_value = value;
        p.m_time = time;
        p.m_date = "15-06-2025";
        return p;
    }
    CDrawChartEx m_chart;
};

TEST_F(TrendWindow, LoadingShowsTheNewestSamplesOfTheStyle) {
    // One fewer than the 80 samples the line style shows, so all of them appear.
    FillSamples(0, 79);
    m_chart.LoadLiveSeries(0);
    EXPECT_EQ(Shown(m_chart.m_lineSamples[0]), Range(0, 78));
    FillSamples(0, 81);
    m_chart.LoadLiveSeries(0);
    EXPECT_EQ(Shown(m_chart.m_lineSamples[0]), Range(1, 80));
    // The offset is the list position of the first shown sample: 81 - 80 = 1.
    EXPECT_EQ(m_chart.m_liveOffsets[0], 1);
    // Style 1 loads m_barSamples, which takes 8 samples instead of 80. With 9 in the list the
    // offset is again 1.
    m_chart.Block(0).m_drawStyle = 1;
    FillSamples(0, 8);
    m_chart.LoadLiveSeries(0);
    EXPECT_EQ(Shown(m_chart.m_barSamples[0]), Range(0, 7));
    FillSamples(0, 9);
    m_chart.LoadLiveSeries(0);
    EXPECT_EQ(Shown(m_chart.m_barSamples[0]), Range(1, 8));
    EXPECT_EQ(m_chart.m_liveOffsets[0], 1);
    // An empty list must also clear the bars left from the load before.
    FillSamples(0, 0);
    m_chart.LoadLiveSeries(0);
    EXPECT_TRUE(m_chart.m_barSamples[0].empty());
}

TEST_F(TrendWindow, ScrollingMovesTheWindowOfSamples) {
    // ScrollLiveSeries takes no profile, so the one to scroll is set here.
    CurrentLiveProfile = 0;
    FillSamples(0, 100);
    m_chart.LoadLiveSeries(0);
    EXPECT_EQ(m_chart.m_liveOffsets[0], 20);
    // Two pixels move the window by one sample, so a single pixel moves nothing and the call
    // returns false.
    EXPECT_FALSE(m_chart.ScrollLiveSeries(1));
    // 10 pixels are 5 samples: the offset goes from 20 to 15, and samples 15 to 94 are shown.
    EXPECT_TRUE(m_chart.ScrollLiveSeries(10)); // to the right: older
    EXPECT_EQ(Shown(m_chart.m_lineSamples[0]), Range(15, 94));
    EXPECT_FALSE(m_chart.ScrollLiveSeries(40));  // 15 - 20 is below 0
    EXPECT_FALSE(m_chart.ScrollLiveSeries(-20)); // 15 + 10 is above 20
    // Back by 5 to offset 20, the highest for 100 samples (100 - 80). Reaching the limit exactly
    // is allowed.
    EXPECT_TRUE(m_chart.ScrollLiveSeries(-10));
    EXPECT_EQ(Shown(m_chart.m_lineSamples[0]), Range(20, 99));
    FillSamples(0, 80);
    EXPECT_FALSE(m_chart.ScrollLiveSeries(-2)); // no more samples than shown
}

TEST_F(TrendWindow, ADraggedWindowKeepsItsSamplesAndEachProfileItsOwnOffset) {
    // One sample a second, its value its number.
    int next[2] = {0, 0};
    // Gives each profile its own running number and a time one second after its previous sample,
    // so none is refused as a repeat and the value tells which sample is shown first.
    auto add = [&](int profile) {
        const int i = next[profile]++;
        char time[32];
        std::snprintf(time, sizeof time, "15-06-2025 %02d:%02d:%02d", 10 + i / 3600, i / 60 % 60, i % 60);
        AddLiveChartSample(m_chart, profile, {"0"}, {std::to_string(i)}, time, "15-06-2025");
    };
    for (int i = 0; i < 501; ++i)
        add(0);
    // 120 samples put the newest window of profile 1 at offset 120 - 80 = 40.
    for (int i = 0; i < 120; ++i)
        add(1);
    CurrentLiveProfile = 0;
    auto first = [&] { return std::stoi(m_chart.m_lineSamples[0].front().m_values[0]); };
    ASSERT_EQ(first(), 421); // a list holds 501 until the next sample
    EXPECT_EQ(m_chart.m_liveOffsets[1], 40);
    // While this flag is set, new samples and reloads keep the samples in view; once it is
    // cleared, the next load returns to the newest.
    m_chart.m_profileFlags[0] = 1; // the live view drags profile 1's chart
    m_chart.BeginDrag();
    // The steps run in order on one chart, each starting from the state the one before left, so
    // inserting or moving one changes the numbers after it.
    const struct {
        const char* step;
        std::function<void()> act;
        int firstShown;
    } steps[] = {
        {"20 px right", [&] { EXPECT_TRUE(m_chart.ScrollLiveSeries(20)); }, 411},
        {"a sample past 501 drops the oldest", [&] { add(0); }, 411},
        {"a sample of another profile", [&] { add(1); }, 411},
        {"reloaded", [&] { m_chart.LoadLiveSeries(0); }, 411},
        {"2 px right", [&] { EXPECT_TRUE(m_chart.ScrollLiveSeries(2)); }, 410},
        {"1 px right: kept", [&] { EXPECT_FALSE(m_chart.ScrollLiveSeries(1)); }, 410},
        {"1 px more", [&] { EXPECT_TRUE(m_chart.ScrollLiveSeries(1)); }, 409},
        {"1 px, then a new drag",
         [&] {
             // Leaves one pixel over. BeginDrag drops it, so the next single pixel does not add up
             // to a sample; carried over, it would have shown 408.
             m_chart.ScrollLiveSeries(1);
             m_chart.BeginDrag();
             EXPECT_FALSE(m_chart.ScrollLiveSeries(1));
         },
         409},
        {"let go: the newest again",
         [&] {
             // The flag is cleared before the load, as a load with it still set would keep the
             // dragged window.
             m_chart.m_profileFlags[0] = 0;
             m_chart.LoadLiveSeries(0);
         },
         422},
    };
    for (const auto& s : steps) {
        s.act();
        // The first shown sample is checked by its value, not its offset. When sample 0 is
        // dropped, value 411 moves from position 411 to 410, so the offset has to follow for the
        // picture to stand still.
        EXPECT_EQ(first(), s.firstShown) << s.step;
        EXPECT_EQ(m_chart.m_lineSamples[0].size(), 80u) << s.step;
    }
    // The list holds samples 1 to 501, so the newest window starts at position 501 - 80 = 421,
    // which is sample 422.
    EXPECT_EQ(m_chart.m_liveOffsets[0], 421);
    // Profile 1 got one more sample during the drag: 121 - 80 = 41. The drag of profile 0 did not
    // touch its offset.
    EXPECT_EQ(m_chart.m_liveOffsets[1], 41);
}

TEST(TrendTime, SecondsOfLocalTimeTexts) {
    // The texts are read as local time, so the zone is fixed to keep the expected numbers the same
    // on each machine.
    TimeZone zone("UTC");
    EXPECT_EQ(TimeTextToSeconds("1970-01-01 00:00:10"), 10);
    EXPECT_EQ(TimeTextToSeconds("2026-03-01 10:00:00"), 1772359200);
    // Larger than 2147483647, the most a signed 32-bit count of seconds can hold.
    EXPECT_EQ(TimeTextToSeconds("2040-01-01 00:00:00"), 2208988800); // past 2038: 64 bits
    EXPECT_EQ(SecondsToTimeText(2208988800 - 1), "2039-12-31 23:59:59");
}

TEST_F(TrendWindow, TheWindowEndsAtTheLatestTime) {
    struct Case {
        const char* zone;
        const char* latest;
        int interval;
        // Chooses the window's length: false gives 80 intervals, true gives the interval times
        // m_xScale.
        bool byWidth;
        const char* start;
    };
    // With an interval of 20 this gives 250 seconds, so the window of the case by width starts
    // 4:10 before 10:00:00, at 09:55:50.
    m_chart.m_xScale = 12.5;
    // The length is taken off in elapsed seconds, not in clock digits. An interval of 20 gives 80
    // * 20 = 1600 s, or 26:40, hence 09:33:20. In New York 80 minutes before 03:30 is 01:10, since
    // the hour from 02:00 to 03:00 does not exist that day.
    for (const Case& c : {Case{"UTC", "2026-03-01 10:00:00", 20, false, "2026-03-01 09:33:20"},
                          Case{"UTC", "2040-06-01 00:00:00", 60, false, "2040-05-31 22:40:00"},
                          // The clocks went forward at 02:00 (CET to CEST): 26:40 before is 01:43:20.
                          Case{"Europe/Berlin", "2026-03-29 03:10:00", 20, false, "2026-03-29 01:43:20"},
                          // And back at 03:00 (CEST to CET) in the autumn: the hour 02 comes twice.
                          Case{"Europe/Berlin", "2026-10-25 03:10:00", 60, false, "2026-10-25 02:50:00"},
                          Case{"America/New_York", "2026-03-08 03:30:00", 60, false, "2026-03-08 01:10:00"},
                          Case{"UTC", "2026-03-01 10:00:00", 20, true, "2026-03-01 09:55:50"},
                          Case{"UTC", "2026-03-01 10:00:00", 0, false, "2026-03-01 10:00:00"}}) {
        // Made anew in each pass, so the zone is in force for both conversions and put back before
        // the next case.
        TimeZone zone(c.zone);
        ChartProfileBlock& block = m_chart.Block(0);
        block.m_latestTimeText = c.latest;
        block.m_interval = c.interval;
        if (c.byWidth)
            m_chart.SetWindowStartByWidth();
        else
            m_chart.SetWindowStart();
        EXPECT_EQ(block.m_windowStartText, c.start) << c.zone << " " << c.latest;
        // The text alone cannot settle the autumn case, where 02:50 comes twice: 20 and 80 minutes
        // before 03:10. The difference in seconds shows that the earlier one was meant, 60 * 80 =
        // 4800.
        EXPECT_EQ(block.m_latestTime - block.m_windowStart,
                  c.byWidth ? static_cast<std::int64_t>(c.interval * 12.5) : c.interval * 80)
            << c.zone << " " << c.latest;
    }
}

TEST_F(TrendWindow, WithoutALatestTimeTheWindowStays) {
    TimeZone zone("UTC");
    ChartProfileBlock& block = m_chart.Block(0);
    block.m_latestTimeText = "2026-03-01 10:00:00";
    // With no point to find, the search leaves the latest time as it was instead of clearing it.
    m_chart.FindLatestTime(); // every list empty
    EXPECT_EQ(block.m_latestTimeText, "2026-03-01 10:00:00");
    m_chart.SetWindowStart();
    EXPECT_EQ(block.m_windowStartText, "2026-03-01 09:33:20");
    // Without a latest time there is nothing to count back from, so the start worked out before
    // stays.
    block.m_latestTimeText.clear();
    m_chart.SetWindowStart();
    EXPECT_EQ(block.m_windowStartText, "2026-03-01 09:33:20");
}

TEST_F(TrendWindow, TheLatestTimeIsTheNewestPointOfAnyLine) {
    // Both searches take no profile: they read the lists of the current one and write to its
    // block.
    m_chart.m_currentProfile = 2;
    LiveChannelSeries[2][0] = {Point("1", "2026-03-01 09:00:00"), Point("2", "2026-03-01 10:00:00")};
    LiveChannelSeries[2][5] = {Point("3", "2026-03-01 10:30:00")};
    LiveChannelSeries[2][6] = {Point("4", "10:45:00")}; // too short to be a time stamp
    m_chart.FindLatestTime();
    EXPECT_EQ(m_chart.Block(2).m_latestTimeText, "2026-03-01 10:30:00");
    // The only history point set for this profile, so its text becomes the latest time and
    // replaces the result of the live search in the same block.
    HistoryChannelSeries[2][1] = {Point("5", "10:45:00")};
    m_chart.FindLatestHistoryTime(); // the history takes any text
    EXPECT_EQ(m_chart.Block(2).m_latestTimeText, "10:45:00");
}

TEST_F(TrendWindow, ValueRangeOfThePointsInsideTheWindow) {
    ChartProfileBlock& block = m_chart.Block(0);
    // Both ends are set as text, without SetWindowStart, because the points are picked by
    // comparing their time text with these two.
    block.m_windowStartText = "2026-03-01 09:00:00";
    block.m_latestTimeText = "2026-03-01 10:00:00";
    // The 500 lies one second before the window and the -500 one second after it. Either would
    // stretch the range far past the values expected.
    LiveChannelSeries[0][0] = {Point("500", "2026-03-01 08:59:59"), Point("10", "2026-03-01 09:00:00"),
                               Point("abc", "2026-03-01 09:30:00")};
    LiveChannelSeries[0][3] = {Point("20", "2026-03-01 10:00:00"), Point("-500", "2026-03-01 10:00:01")};
    m_chart.ComputeValueRange();
    // The values run from 0 to 20, and a tenth of that span is added at each end: 0 - 2 and 20 +
    // 2.
    EXPECT_DOUBLE_EQ(block.m_minimum, -2); // 0 (not a number), 10, 20
    EXPECT_DOUBLE_EQ(block.m_maximum, 22);
    LiveChannelSeries[0][0] = {Point("10", "2026-03-01 09:10:00")};
    LiveChannelSeries[0][3] = {Point("20", "2026-03-01 09:20:00")};
    m_chart.ComputeValueRange();
    // Now 10 to 20, so the margin is 1. The range is worked out afresh and does not keep the wider
    // one from before.
    EXPECT_DOUBLE_EQ(block.m_minimum, 9);
    EXPECT_DOUBLE_EQ(block.m_maximum, 21);
    // Refreshes without readings in the window keep the range rather than widening it.
    for (auto& list : LiveChannelSeries[0])
        list.clear();
    // Repeated because a margin added on each refresh would show up as a growing range.
    for (int i = 0; i < 5; ++i)
        m_chart.ComputeValueRange();
    EXPECT_DOUBLE_EQ(block.m_minimum, 9);
    EXPECT_DOUBLE_EQ(block.m_maximum, 21);
}

TEST_F(TrendWindow, ShownPointsOfTheWindowLiveWithoutItsStartHistoryWith) {
    ChartProfileBlock& block = m_chart.Block(0);
    block.m_windowStartText = "2026-03-01 09:00:00";
    block.m_latestTimeText = "2026-03-01 10:00:00";
    // One point on each side of both ends, and one exactly on each end, so the two loaders can be
    // told apart by their treatment of the start.
    const LiveDataList points = {Point("a", "2026-03-01 08:59:59"), Point("", "2026-03-01 09:00:00"),
                                 Point("c", "2026-03-01 09:30:00"), Point("d", "2026-03-01 10:00:00"),
                                 Point("e", "2026-03-01 10:00:01")};
    LiveChannelSeries[0][4] = points;
    m_chart.LoadChannelSeries();
    // Points c and d: the end of the window is included, its start is not.
    ASSERT_EQ(m_chart.m_shownPoints[4].size(), 2u);
    EXPECT_EQ(m_chart.m_shownPoints[4].front().m_value, "c");
    HistoryChannelSeries[0][4] = points;
    m_chart.LoadHistoryChannelSeries();
    // Three points and not five: the load replaces the live points shown before.
    ASSERT_EQ(m_chart.m_shownPoints[4].size(), 3u);
    EXPECT_EQ(m_chart.m_shownPoints[4].front().m_time, "2026-03-01 09:00:00"); // kept without a value
}

TEST_F(TrendWindow, TimeFractionsAndAWindowOfNoLength) {
    TimeZone zone("UTC");
    ChartProfileBlock& block = m_chart.Block(0);
    block.m_latestTimeText = "2026-03-01 10:00:00";
    block.m_interval = 20;
    // The window is 80 * 20 = 1600 seconds long, so 09:46:40, 800 seconds after its start, lies at
    // 0.5.
    m_chart.SetWindowStart();
    EXPECT_DOUBLE_EQ(m_chart.TimeToFraction("2026-03-01 09:33:20"), 0);
    EXPECT_DOUBLE_EQ(m_chart.TimeToFraction("2026-03-01 09:46:40"), 0.5);
    EXPECT_DOUBLE_EQ(m_chart.TimeToFraction("2026-03-01 10:00:00"), 1);
    // Start and latest time now coincide, and the latest time still has to land at the right edge.
    block.m_interval = 0;
    m_chart.SetWindowStart();
    EXPECT_DOUBLE_EQ(m_chart.TimeToFraction("2026-03-01 10:00:00"), 1); // no division by zero
}

TEST_F(TrendWindow, LineIdsColoursAndScale) {
    // The colour calls take no profile and work on the block of this one, as the check of block 0
    // below confirms.
    CurrentLiveProfile = 4;
    EXPECT_EQ(m_chart.GetChannelColor("000123"), 0u);
    // Asking for an unknown ID is not a plain read: it returns 0 and also leaves an entry in the
    // map.
    EXPECT_EQ(m_chart.Block(4).m_colourMap.count("000123"), 1u);
    m_chart.SetChannelColor("000123", plat::RGB(1, 2, 3));
    EXPECT_EQ(m_chart.GetChannelColor("000123"), plat::RGB(1, 2, 3));
    EXPECT_EQ(m_chart.Block(0).m_colourMap.count("000123"), 0u);

    // CountSeries and ResetCurrentProfile go by this member of the chart, not by the global set
    // above.
    m_chart.m_currentProfile = 4;
    m_chart.SetItemText(4, 0, "A01");
    m_chart.SetItemText(4, 6, "A07");
    m_chart.SetItemText(4, 8, "A09"); // no line 8
    m_chart.CountSeries();
    // Lines with an ID are counted wherever they stand: 0 and 6 make 2, and the text for 8 was not
    // taken.
    EXPECT_EQ(m_chart.m_lineCount, 2);
    m_chart.ComputeXScale(660);
    EXPECT_DOUBLE_EQ(m_chart.m_xScale, 20);

    m_chart.SetTitle(4, "000123");
    // Colours unlike the defaults, so the checks after the reset can tell that it put them back.
    m_chart.Block(4).m_systemColour = plat::RGB(9, 9, 9);
    m_chart.Block(4).m_lineColours[3] = plat::RGB(9, 9, 9);
    m_chart.ResetCurrentProfile();
    EXPECT_EQ(m_chart.Block(4).m_title, "");
    EXPECT_EQ(m_chart.Block(4).m_lineIds, (std::array<std::string, 8>{}));
    EXPECT_EQ(m_chart.Block(4).m_systemColour, plat::RGB(255, 255, 255));
    EXPECT_EQ(m_chart.Block(4).m_lineColours, DefaultLineColours);
}

} // namespace
