/*
 * Builds trend samples from texts and inserts them into the shared per-profile series, or empties
 * those series. Multi-line samples go to the chart lists and make the chart reload its profile;
 * single-line points go to the channel lists and touch no chart. InsertTimeOrdered does the
 * placing in every case, given the limit and a function that yields an entry's sort key. Live
 * insertions take the profile from the caller, history insertions from CurrentHistoryProfile. An
 * out-of-range profile or line is ignored.
 */
#include "client/charts/TrendSeries.h"

#include "client/charts/CDrawChartEx.h"
#include "client/records/ClientGlobals.h"
#include "client/records/TextNumbers.h"
#include "client/records/TimeOrderedInsert.h"
#include "client/settings/Settings.h"

namespace {

constexpr std::size_t SeriesLimit = 500;

bool ValidProfile(int profile) {
    return profile >= 0 && profile < ChartProfileCount;
}

// Turns a day-first date into one that sorts as text in date order: "05-03-2024" gives
// "2024-03-05". Only the positions count, whatever the separators are.
std::string YearFirst(const std::string& date) {
    return TextSlice(date, 6, 4) + "-" + TextSlice(date, 3, 2) + "-" + TextSlice(date, 0, 2);
}

TIMEDATAEX MakeSample(const std::vector<std::string>& positions, const std::vector<std::string>& values,
                      const std::string& timeText, const std::string& dateText) {
    TIMEDATAEX sample;
    sample.m_time = timeText;
    sample.m_date = dateText;
    for (std::size_t i = 0; i < positions.size() && i < values.size(); ++i) {
        const int line = TextToInt(positions[i]);
        if (line >= 0 && line < ChartLineCount)
            sample.m_values[static_cast<std::size_t>(line)] = values[i];
    }
    return sample;
}

LIVEDATA MakePoint(const std::string& value, const std::string& time, const std::string& date) {
    LIVEDATA point;
    point.m_value = value;
    point.m_time = time;
    point.m_date = date;
    return point;
}

} // namespace

std::string SampleSortKey(const TIMEDATAEX& sample) {
    if (g_Settings.RunMode != 1)
        return sample.m_time;
    // The first 11 characters of the time text are skipped and the date text supplies the day:
    // "05-03-2024 10:20:30" with date "05-03-2024" gives "2024-03-05 10:20:30".
    return YearFirst(sample.m_date) + " " + TextSlice(sample.m_time, 11);
}

std::string HistoryChannelSortKey(const LIVEDATA& point) {
    return YearFirst(point.m_date) + " " + point.m_time;
}

void AddLiveChartSample(CDrawChartEx& chart, int profile, const std::vector<std::string>& positions,
                        const std::vector<std::string>& values, const std::string& timeText,
                        const std::string& dateText) {
    if (!ValidProfile(profile))
        return;
    InsertTimeOrdered(LiveChartSeries[static_cast<std::size_t>(profile)],
                      MakeSample(positions, values, timeText, dateText), SeriesLimit, SampleSortKey);
    chart.LoadLiveSeries(profile);
}

void AddHistoryChartSample(CDrawChartEx& chart, const std::vector<std::string>& positions,
                           const std::vector<std::string>& values, const std::string& timeText,
                           const std::string& dateText) {
    // Read once, so the sample is stored and the chart reloaded for the same profile even if the
    // global changes in between.
    const int profile = CurrentHistoryProfile;
    if (!ValidProfile(profile))
        return;
    InsertTimeOrdered(HistoryChartSeries[static_cast<std::size_t>(profile)],
                      MakeSample(positions, values, timeText, dateText), SeriesLimit, SampleSortKey);
    chart.LoadHistorySeries(profile);
}

void AddLiveChannelSample(int profile, int line, const std::string& value, const std::string& timeKey,
                          const std::string& dateText) {
    if (!ValidProfile(profile) || line < 0 || line >= ChartLineCount)
        return;
    // The key is the time text alone, so timeKey must already sort in time order; the date is only
    // carried along.
    InsertTimeOrdered(LiveChannelSeries[static_cast<std::size_t>(profile)][static_cast<std::size_t>(line)],
                      MakePoint(value, timeKey, dateText), SeriesLimit,
                      [](const LIVEDATA& p) { return p.m_time; });
}

void AddHistoryChannelSample(int line, const std::string& value, const std::string& timeText,
                             const std::string& dateText) {
    const int profile = CurrentHistoryProfile;
    if (!ValidProfile(profile) || line < 0 || line >= ChartLineCount)
        return;
    InsertTimeOrdered(HistoryChannelSeries[static_cast<std::size_t>(profile)][static_cast<std::size_t>(line)],
                      MakePoint(value, timeText, dateText), SeriesLimit, HistoryChannelSortKey);
}

void ClearLiveChannelSeries(int profile) {
    if (ValidProfile(profile))
        for (LiveDataList& list : LiveChannelSeries[static_cast<std::size_t>(profile)])
            list.clear();
}

void ClearHistoryChannelSeries(int profile) {
    if (ValidProfile(profile))
        for (LiveDataList& list : HistoryChannelSeries[static_cast<std::size_t>(profile)])
            list.clear();
}

void ClearHistoryChartSeries(int profile) {
    if (ValidProfile(profile))
        HistoryChartSeries[static_cast<std::size_t>(profile)].clear();
}
