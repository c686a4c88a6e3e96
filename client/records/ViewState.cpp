/*
 * Defines the shared view state with its start values.
 */
#include "client/records/ViewState.h"

int CurrentLiveProfile = 0;
std::array<std::string, ChartProfileCount> SplitStyleTable;
std::array<std::int32_t, ChartProfileCount> LiveZoomFlags{};
// Listed in full because {} would give 0.
std::array<std::int32_t, ChartProfileCount> HistoryZoomFlags = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
std::uint8_t CofactorDisplayEnabled = 0;
