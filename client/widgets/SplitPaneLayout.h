// The places of the split-screen panes, shared by the live and history views: `kind` 1 the one
// pane `single` (0-8) over the whole area, 2 four panes, 3 nine; panes numbered row by row.
// `place` is called once for each pane laid out.
#pragma once

#include "platform/gdi/Rect.h"

#include <functional>

void LayoutSplitPanes(const plat::Rect& area, int kind, int single,
                      const std::function<void(int pane, const plat::Rect& rect)>& place);
