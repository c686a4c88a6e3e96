// Putting samples and points into the trend charts' series lists (ChartSeries.h) and emptying
// them. Every insertion keeps its list in time order by the entry's sort key, drops the
// oldest entry above 500 and never stores one key twice. The live view holds LiveDataMutex
// around the live insertions.
#pragma once

#include "client/records/ChartSeries.h"

#include <string>
#include <vector>

class CDrawChartEx;

// Sort keys: a same-ID sample's (direct run mode: yyyy-mm-dd from its date and the time part
// of its time text; server run mode: its time text), a history channel point's (yyyy-mm-dd
// from its date, a blank and its whole time text). A live channel point's key is its time text.
std::string SampleSortKey(const TIMEDATAEX& sample);
std::string HistoryChannelSortKey(const LIVEDATA& point);

// One multi-line sample: positions name the chart lines "0".."7" of the readings in `values`
// (a line named twice keeps the later reading); inserted into the profile's LiveChartSeries,
// then the chart reloads the profile's shown samples whether or not it was stored.
void AddLiveChartSample(CDrawChartEx& chart, int profile, const std::vector<std::string>& positions,
                        const std::vector<std::string>& values, const std::string& timeText,
                        const std::string& dateText);
// The same into HistoryChartSeries of CurrentHistoryProfile.
void AddHistoryChartSample(CDrawChartEx& chart, const std::vector<std::string>& positions,
                           const std::vector<std::string>& values, const std::string& timeText,
                           const std::string& dateText);
// One point of one line (0-7).
void AddLiveChannelSample(int profile, int line, const std::string& value, const std::string& timeKey,
                          const std::string& dateText);
void AddHistoryChannelSample(int line, const std::string& value, const std::string& timeText,
                             const std::string& dateText);

void ClearLiveChannelSeries(int profile);
void ClearHistoryChannelSeries(int profile);
void ClearHistoryChartSeries(int profile);
