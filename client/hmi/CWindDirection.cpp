/*
 * Paints a compass from back to front: background, white disc, bezel, ticks, letters, and last the
 * needle and its hub, so that the needle lies over the dial. The bearing comes from the first
 * stored point.
 */
#include "client/hmi/CWindDirection.h"

#include "client/hmi/ElementText.h"

void CWindDirection::Draw(plat::Dc& dc) {
    DrawAlarmBackground(dc, m_clientRect);
    const DialLayout d = DialOf(m_clientRect, 16);
    const plat::COLORREF white = plat::RGB(255, 255, 255);
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, white));
    dc.SelectBrush(plat::Brush(white));
    dc.Ellipse(d.cx - d.r, d.cy - d.r, d.cx + d.r, d.cy + d.r);
    DrawBezel(dc, d, true);

    // Four by four divisions give 16 steps of 22.5 degrees. Every fourth is left out, as a letter
    // stands there; k = 2 gives 45 degrees, halfway between N at 90 and E at 0.
    const int positions = m_majorDivisions * m_minorDivisions;
    // With r = 100 and t = 5 the ticks run from 90 in to 85, and the letters are anchored at 80.
    const double outer = d.r - 2 * d.t, major = 0.8 * d.r, minor = (0.8 * d.r + outer) / 2;
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, m_textColor));
    for (int k = 0; k <= positions; ++k) {
        if (k % m_minorDivisions == 0)
            continue;
        const double angle = 90 - 22.5 * k;
        dc.MoveTo(PolarPointRounded(d.cx, d.cy, angle, outer));
        dc.LineTo(PolarPointRounded(d.cx, d.cy, angle, minor));
    }

    MakeLabelFont(dc, d);
    const int h = d.r / 6;
    const struct {
        double angle;
        const char* letter;
        unsigned align;
        int dx, dy;
    } letters[] = {{0, "E", plat::TA_LEFT | plat::TA_BASELINE, 0, h / 2},
                   {-90, "S", plat::TA_LEFT | plat::TA_TOP, 0, -h / 3},
                   {-180, "W", plat::TA_RIGHT | plat::TA_BASELINE, 0, h / 2},
                   {-270, "N", plat::TA_LEFT | plat::TA_BOTTOM, -h / 4, h / 3}};
    for (const auto& l : letters) {
        const QPoint at = PolarPointRounded(d.cx, d.cy, l.angle, major);
        dc.SetTextAlign(l.align);
        dc.TextOut(at.x() + l.dx, at.y() + l.dy, l.letter);
    }

    // Without a point the needle shows bearing 0.
    m_value = m_points.empty() ? 0.0 : ElementNumber(m_points.front().m_value);
    DrawNeedle(dc, CompassNeedle(d, m_value), false);
    DrawHub(dc, d);
    // Puts alignment and background mode back after the letters changed the alignment.
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    dc.SetBkMode(plat::TRANSPARENT);
    m_labelFont.Release();
}
