/*
 * Draws a pane into a fresh bitmap of its own size and copies that to the target, skipping an
 * empty pane.
 */
#include "client/charts/PaintChartWindow.h"

#include "client/charts/ChartPanePainter.h"
#include "client/charts/ChartWindow.h"

void PaintChartWindow(ChartWindow& pane, plat::Dc& target) {
    const int w = pane.Width(), h = pane.Height();
    if (w <= 0 || h <= 0)
        return;
    pane.m_bitmap = plat::CreateCompatibleBitmap(w, h);
    {
        // The scope destroys dc before BitBlt reads the bitmap.
        plat::Dc dc(&pane.m_bitmap);
        ChartPanePainter(pane, dc).Paint();
    }
    target.BitBlt(pane.m_paneRect.left, pane.m_paneRect.top, w, h, pane.m_bitmap, 0, 0);
}
