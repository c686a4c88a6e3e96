// The live and history views' state that the chart panes, the trend chart and the HMI elements
// read while they lay out and fill: which profile is shown, its split-screen page style and
// zoom, and whether channel values are shown with their cofactor. UI thread only.
#pragma once

#include "client/records/PointLists.h"

#include <array>
#include <cstdint>
#include <string>

// The live view's current profile, 0..9.
extern int CurrentLiveProfile;
// Split-screen page style of each profile: "1" one pane, "2" two by two, "3" three by three;
// any other text lays out no pane. The history view reads the same table.
extern std::array<std::string, ChartProfileCount> SplitStyleTable;
// Per live profile: 1 while one pane of a multi-pane page is shown alone, otherwise 0 (start)
// or -1; the pane layout treats 1 like a one-pane page.
extern std::array<std::int32_t, ChartProfileCount> LiveZoomFlags;
// Per history profile: 1 while one pane is shown alone, -1 otherwise (from start).
extern std::array<std::int32_t, ChartProfileCount> HistoryZoomFlags;
// 1 while the live view shows channel values with their cofactor applied.
extern std::uint8_t CofactorDisplayEnabled;
