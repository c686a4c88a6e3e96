// The trend charts' sample and point lists: time order by each list's key, the limit of 500,
// repeated time stamps, and the multi-line sample built from its parallel lists.
#include "ChartsTestSupport.h"
#include "client/charts/CDrawChartEx.h"
#include "client/charts/TrendSeries.h"

#include <gtest/gtest.h>

namespace {

// Adds samples and points out of time order, then reads back which of them each list kept and in
// what order. The add calls write to global lists, one per profile and, for channel points, one
// per profile and line. The chart sample calls also reload the chart's own shown samples, so some
// tests compare both. As the lists are globals, the expected counts hold only when a test starts
// with them empty.
class TrendSeries : public ChartFixture {
protected:
    // A direct-mode sample of one reading: time text "dd-mm-yyyy hh:mm:ss" as the live view joins it.
    void AddSample(int profile, const std::string& date, const std::string& time, const std::string& value) {
        AddLiveChartSample(m_chart, profile, {"0"}, {value}, date + " " + time, date);
    }
    std::vector<std::string> Values(int profile) const {
        std::vector<std::string> out;
        for (const TIMEDATAEX& s : LiveChartSeries[static_cast<std::size_t>(profile)])
            out.push_back(s.m_values[0]);
        return out;
    }
    CDrawChartEx m_chart;
};

TEST_F(TrendSeries, SamplesKeepTimeOrderYearFirst) {
    AddSample(1, "01-01-2026", "00:00:00", "new year");
    AddSample(1, "31-12-2025", "23:59:59", "old year");
    AddSample(1, "01-01-2026", "00:00:05", "later");
    AddSample(1, "01-01-2026", "00:00:02", "between");
    AddSample(1, "15-06-2024", "12:00:00", "oldest");
    // As plain day-first text, "01-01-2026" would sort before "15-06-2024" and "31-12-2025". This
    // order comes out only when the year is compared first.
    EXPECT_EQ(Values(1), (std::vector<std::string>{"oldest", "old year", "new year", "between", "later"}));
    // The chart reloads after each insertion.
    EXPECT_EQ(m_chart.m_lineSamples[1].size(), 5u);
    EXPECT_EQ(m_chart.m_lineSamples[1].back().m_values[0], "later");
}

TEST_F(TrendSeries, ARepeatedTimeIsNotStoredButTheChartReloadsAndAFullListShrinks) {
    // One sample a second from 10:00:00 to 10:08:20 (i = 500), so no two times are equal and all
    // 501 are stored.
    for (int i = 0; i < 501; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", 10 + i / 3600, i / 60 % 60, i % 60);
        AddSample(0, "15-06-2025", time, std::to_string(i));
    }
    ASSERT_EQ(LiveChartSeries[0].size(), 501u);
    // Emptied so that the 80 samples expected below can only come from a reload made by the
    // refused sample.
    m_chart.m_lineSamples[0].clear();
    // 10:00:10 is already the time of sample 10.
    AddSample(0, "15-06-2025", "10:00:10", "again");
    EXPECT_EQ(LiveChartSeries[0].size(), 500u); // the oldest went all the same
    EXPECT_EQ(LiveChartSeries[0].front().m_values[0], "1");
    EXPECT_EQ(m_chart.m_lineSamples[0].size(), 80u);
    for (const TIMEDATAEX& s : LiveChartSeries[0])
        EXPECT_NE(s.m_values[0], "again");
}

TEST_F(TrendSeries, ServerModeSamplesSortByTheirTimeText) {
    g_Settings.RunMode = 0;
    AddLiveChartSample(m_chart, 0, {"0"}, {"b"}, "2026-01-01 00:00:00", "");
    AddLiveChartSample(m_chart, 0, {"0"}, {"a"}, "2025-12-31 23:59:59", "");
    // Its date text differs from that of "b", but the equal time text alone makes it a repeat.
    AddLiveChartSample(m_chart, 0, {"0"}, {"dup"}, "2026-01-01 00:00:00", "02-01-2026");
    EXPECT_EQ(Values(0), (std::vector<std::string>{"a", "b"}));
}

TEST_F(TrendSeries, ASampleFillsOnlyTheLinesItNames) {
    AddLiveChartSample(m_chart, 2, {"2", "5", "5", "9"}, {"1.5", "first", "second", "nowhere"},
                       "15-06-2025 10:00:00", "15-06-2025");
    ASSERT_EQ(LiveChartSeries[2].size(), 1u);
    const TIMEDATAEX& s = LiveChartSeries[2].front();
    EXPECT_EQ(s.m_values, (std::array<std::string, 8>{"", "", "1.5", "", "", "second", "", ""}));
    EXPECT_EQ(s.m_time, "15-06-2025 10:00:00");
    EXPECT_EQ(s.m_date, "15-06-2025");
}

TEST_F(TrendSeries, HistorySamplesGoToTheCurrentHistoryProfile) {
    // The history call takes no profile, so this global has to be set before it.
    CurrentHistoryProfile = 6;
    AddHistoryChartSample(m_chart, {"0"}, {"7"}, "15-06-2025 10:00:00", "15-06-2025");
    EXPECT_EQ(HistoryChartSeries[6].size(), 1u);
    EXPECT_EQ(m_chart.m_lineSamples[6].size(), 1u);
    ClearHistoryChartSeries(6);
    EXPECT_TRUE(HistoryChartSeries[6].empty());
}

TEST_F(TrendSeries, LiveChannelPointsCompareOnlyTheirTimeText) {
    AddLiveChannelSample(3, 7, "1", "2025-06-15 10:00:00", "15-06-2025");
    AddLiveChannelSample(3, 7, "2", "2025-06-15 10:00:00", "16-06-2025"); // equal time, other date
    AddLiveChannelSample(3, 7, "0", "2025-06-15 09:59:59", "15-06-2025");
    AddLiveChannelSample(3, 8, "x", "2025-06-15 09:59:59", "15-06-2025"); // no line 8
    const LiveDataList& list = LiveChannelSeries[3][7];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().m_value, "0");
    // The point stored first stays: "2" came with the same time and was not taken.
    EXPECT_EQ(list.back().m_value, "1");
    ClearLiveChannelSeries(3);
    EXPECT_TRUE(LiveChannelSeries[3][7].empty());
}

TEST_F(TrendSeries, HistoryChannelPointsSortByDateThenTime) {
    CurrentHistoryProfile = 1;
    AddHistoryChannelSample(0, "b", "2026-01-01 00:00:00", "01-01-2026");
    AddHistoryChannelSample(0, "a", "2025-12-31 23:59:59", "31-12-2025");
    AddHistoryChannelSample(0, "b again", "2026-01-01 00:00:00", "01-01-2026");
    // A reference, so the last check sees the clearing of the list itself.
    const LiveDataList& list = HistoryChannelSeries[1][0];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().m_value, "a");
    // The key is the date turned year first, a blank, then the whole time text, which here repeats
    // the date.
    EXPECT_EQ(HistoryChannelSortKey(list.back()), "2026-01-01 2026-01-01 00:00:00");
    ClearHistoryChannelSeries(1);
    EXPECT_TRUE(list.empty());
}

} // namespace
