/*
 * Draws the area from the newest point back to the oldest, filling one four-cornered slice down to
 * the plot's floor between each two neighbouring readings.
 */
#include "client/hmi/CArea.h"

void CArea::DrawSeries(plat::Dc& dc) {
    const int bottom = m_plot.plot.bottom;
    const LIVEDATA* previous = nullptr;
    for (const LIVEDATA& point : m_points) {
        // A point without a value leaves `previous` alone, so the next slice spans the gap.
        if (point.m_value.empty())
            continue;
        if (!previous) {
            // The newest point: a line down to the plot's floor in the pen in use.
            dc.MoveTo(point.m_x, point.m_y);
            dc.LineTo(point.m_x, bottom);
        } else {
            const plat::COLORREF colour = PointColour(point);
            dc.SelectPen(PointPen(point, colour));
            dc.SelectBrush(plat::Brush(colour));
            dc.Polygon({{point.m_x, point.m_y},
                        {previous->m_x, previous->m_y},
                        {previous->m_x, bottom},
                        {point.m_x, bottom}});
        }
        previous = &point;
    }
}
