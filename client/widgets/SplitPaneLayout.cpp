/*
 * Cuts the area at shared integer edges, so neighbouring panes neither overlap nor leave a gap,
 * and passes each pane to the callback. An unknown kind or a single outside 0 to 8 places nothing.
 */
#include "client/widgets/SplitPaneLayout.h"

void LayoutSplitPanes(const plat::Rect& area, int kind, int single,
                      const std::function<void(int pane, const plat::Rect& rect)>& place) {
    const int x0 = area.left, y0 = area.top, x1 = area.right, y1 = area.bottom;
    if (kind == 1) {
        if (single >= 0 && single < 9)
            place(single, area);
    } else if (kind == 2) {
        const int mx = x0 + (x1 - x0) / 2, my = y0 + (y1 - y0) / 2;
        place(0, plat::Rect(x0, y0, mx, my));
        place(1, plat::Rect(mx, y0, x1, my));
        place(2, plat::Rect(x0, my, mx, y1));
        place(3, plat::Rect(mx, my, x1, y1));
    } else if (kind == 3) {
        // The last edge is the area's own, which absorbs the remainder: width 100 gives edges 0,
        // 33, 66, 100.
        const int cw = (x1 - x0) / 3, ch = (y1 - y0) / 3;
        const int xs[4] = {x0, x0 + cw, x0 + 2 * cw, x1};
        const int ys[4] = {y0, y0 + ch, y0 + 2 * ch, y1};
        for (int k = 0; k < 9; ++k)
            place(k, plat::Rect(xs[k % 3], ys[k / 3], xs[k % 3 + 1], ys[k / 3 + 1]));
    }
}
