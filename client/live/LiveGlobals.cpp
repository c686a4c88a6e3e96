/*
 * Defines the shared variables in their starting state: sound not muted, no pop-up open, nothing
 * selected.
 */
#include "client/live/LiveGlobals.h"

#include "client/live/LedCellConfig.h"

int AlarmSoundCount = 0;
std::uint8_t AudioAlarmMuted = 0;
std::uint8_t InfoPopupOpen = 0;
std::map<int, std::string> ListingSelection;
std::array<std::array<LedCellConfig, LedRowsPerProfile>, ChartProfileCount> LedCellTable;
