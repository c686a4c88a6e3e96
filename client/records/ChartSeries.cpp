/*
 * Defines the storage of the live and history chart series; all lists are empty at program start.
 */
#include "client/records/ChartSeries.h"

std::array<TimeDataExList, ChartProfileCount> LiveChartSeries;
std::array<TimeDataExList, ChartProfileCount> HistoryChartSeries;
std::array<std::array<LiveDataList, ChartLineCount>, ChartProfileCount> LiveChannelSeries;
std::array<std::array<LiveDataList, ChartLineCount>, ChartProfileCount> HistoryChannelSeries;
