/*
 * Defines the pane settings table, each slot starting with ChartSlot's defaults.
 */
#include "client/records/ChartSlot.h"

std::array<std::array<ChartSlot, PanesPerProfile>, ChartProfileCount> ChartSlotConfig;
