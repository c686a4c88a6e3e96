// The sample and point lists of the live and history trend charts, per profile (and line),
// oldest first. Filled and emptied through the operations of client/charts/TrendSeries.h.
#pragma once

#include "client/records/PointLists.h"
#include "client/records/TIMEDATAEX.h"

#include <array>
#include <list>

using TimeDataExList = std::list<TIMEDATAEX>;
inline constexpr int ChartLineCount = 8;

// Same-ID samples per profile.
extern std::array<TimeDataExList, ChartProfileCount> LiveChartSeries;
extern std::array<TimeDataExList, ChartProfileCount> HistoryChartSeries;
// Same-channel points per [profile][line]; a point's time text holds its sort key.
extern std::array<std::array<LiveDataList, ChartLineCount>, ChartProfileCount> LiveChannelSeries;
extern std::array<std::array<LiveDataList, ChartLineCount>, ChartProfileCount> HistoryChannelSeries;
