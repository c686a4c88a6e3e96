/*
 * Draws each reading as a bar standing to the left of its point, and tells whether the mouse is on
 * one. Both use the point positions and clip flags that the base class sets before the series is
 * drawn.
 */
#include "client/hmi/CBarchart.h"

#include "client/hmi/ElementText.h"

#include <cstdlib>

void CBarchart::DrawSeries(plat::Dc& dc) {
    const plat::Rect& p = m_plot.plot;
    for (const LIVEDATA& point : m_points) {
        if (point.m_value.empty())
            continue;
        const plat::COLORREF colour = PointColour(point);
        const int x = point.m_x;
        // Starts a little more than one step back, which leaves a gap to the next bar: x 200 and a
        // step of 10 give 191.5 before PixelOf.
        const int left = PixelOf(x - m_plot.xStep + 1.5);
        if (point.m_flag) {
            // A clipped reading at or above the maximum gets an outline of full height, any other
            // clipped one a stub 5 pixels high.
            const int top = ElementNumber(point.m_value) >= m_maxLimit ? p.top : p.bottom - 5;
            dc.SelectBrush(plat::Brush::Hollow());
            dc.SelectPen(plat::Pen(plat::PS_DASH, 1, colour));
            dc.Rectangle(left, top, x, p.bottom);
            continue;
        }
        const int half = std::abs(x - left) / 2;
        // Works inward from both edges at once. With half = 4, a colour part of 55 runs 55, 105,
        // 155, 205, 255.
        for (int j = 0; j <= half; ++j) {
            // The point's colour at the edges, white in the middle; a one-pixel slot keeps the colour.
            auto shade = [&](int c) { return half == 0 ? c : PixelOf(c + (255.0 - c) * j / half); };
            dc.SelectPen(plat::Pen(plat::PS_SOLID, 1,
                                   plat::RGB(shade(plat::GetRValue(colour)), shade(plat::GetGValue(colour)),
                                             shade(plat::GetBValue(colour)))));
            for (int lineX : {left + j, x - j}) {
                dc.MoveTo(lineX, point.m_y);
                dc.LineTo(lineX, p.bottom);
            }
        }
    }
}

bool CBarchart::Hits(const QPoint& at, int x, int y) const {
    // A square one step wide hanging from the bar's top: a point at 200, 50 with a step of 10
    // covers x 190 to 200 and y 50 to 60.
    return plat::Rect(PixelOf(at.x() - m_plot.xStep), at.y(), at.x(), PixelOf(at.y() + m_plot.xStep))
        .Contains(x, y);
}
