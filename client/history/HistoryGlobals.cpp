/*
 * Defines the history view's shared state, zero or empty until a query or import fills it.
 */
#include "client/history/HistoryGlobals.h"

std::array<std::uint8_t, ChartProfileCount> HistoryDataAnalysis{};
std::array<std::uint8_t, ChartProfileCount> HistoryChartImported{};
std::string ImportedChartKey;
std::map<int, std::string> HistoryQueryIds;
std::string HistoryQueryStart;
std::string HistoryQueryEnd;
