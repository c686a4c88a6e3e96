// Paints one chart pane into the owning view's device context: off screen into the pane's
// bitmap, then one block copy to the pane's rectangle. The owner sets the pane's panel fill
// colour first (black, or dark red while its alarm stands).
#pragma once

#include "platform/gdi/Dc.h"

class ChartWindow;

void PaintChartWindow(ChartWindow& pane, plat::Dc& target);
