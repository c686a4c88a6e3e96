/*
 * Draws the curve in one pass over m_points from newest to oldest, so each marker is joined to the
 * newer reading drawn before it.
 */
#include "client/hmi/CCurve.h"

void CCurve::DrawAlarmBack(plat::Dc& dc) {
    // The brush alone: the edge keeps the pen in use.
    dc.SelectBrush(plat::Brush(ElementAlarmBackColour));
    dc.Rectangle(m_drawRect);
}

void CCurve::DrawSeries(plat::Dc& dc) {
    const LIVEDATA* previous = nullptr;
    for (const LIVEDATA& point : m_points) {
        if (point.m_value.empty())
            continue;
        const plat::COLORREF colour = PointColour(point);
        dc.SelectPen(PointPen(point, colour));
        dc.SelectBrush(point.m_flag ? plat::Brush::Hollow() : plat::Brush(colour));
        dc.Ellipse(point.m_x - 2, point.m_y - 2, point.m_x + 2, point.m_y + 2);
        // Empty readings leave previous as it was, so the line bridges the gap.
        if (previous) {
            dc.MoveTo(point.m_x, point.m_y);
            dc.LineTo(previous->m_x, previous->m_y);
        }
        previous = &point;
    }
}
