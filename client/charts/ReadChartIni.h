// Reads a split-screen pane's settings file "ChartFolder<profile>/Chart<pane>.ini" of the page
// profile in use (and the optional pane names file WindowName.ini beside it) into the pane's
// settings and into ChartSlotConfig[profile][pane]; with the cofactor display on, the pane's
// ranges and limits take the channel's cofactor.
#pragma once

#include "platform/gdi/Colour.h"

#include <string>

class ChartWindow;

void ReadChartIni(ChartWindow& pane, int profile, int paneIndex);

// The folder of a profile's pane settings files in the page profile in use.
std::string ChartFolderPath(int profile);
// A colour text RRRGGGBBB: three decimal numbers of three characters, each modulo 256; extra
// characters are ignored.
plat::COLORREF ParseColourText(const std::string& text);
