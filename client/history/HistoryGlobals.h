// What the history view keeps for the program's life besides its window: the choices of the
// last query per profile, the loggers and time range of the last accepted query, and what the
// last chart import brought. UI thread only.
#pragma once

#include "client/records/PointLists.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

// Per profile: the "Data Analysis" choice of the last pane query.
extern std::array<std::uint8_t, ChartProfileCount> HistoryDataAnalysis;
// Per profile: 1 while the trend chart shows data imported from a .log file.
extern std::array<std::uint8_t, ChartProfileCount> HistoryChartImported;
// The chart title of the last chart import: a channel code (same channel) or a device ID (same ID).
extern std::string ImportedChartKey;
// The device IDs the current profile named for its last chart or listing query that ran (chart
// lines 0-7, listing entries 0 upward), in key order.
extern std::map<int, std::string> HistoryQueryIds;
// Start and end of the last accepted time range, YYYYMMDDhhmmss (local time); empty until one.
extern std::string HistoryQueryStart;
extern std::string HistoryQueryEnd;
