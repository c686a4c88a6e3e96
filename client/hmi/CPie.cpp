/*
 * Fills the three ranges as touching sectors around the disc centre and writes the tick values
 * with two decimals.
 */
#include "client/hmi/CPie.h"

#include "client/hmi/ElementText.h"

void CPie::DrawRanges(plat::Dc& dc, double highAngle, double lowAngle) {
    const HalfDiscLayout& d = m_disc;
    const int r = d.radius;
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, plat::RGB(255, 255, 255)));
    dc.MoveTo(d.cx - r, d.cy);
    dc.LineTo(d.cx + r, d.cy);
    // On a scale of 0 to 100 with limits 20 and 80 the sectors span 0 to 36, 36 to 144 and 144 to
    // 180 degrees. A limit at an end of the scale leaves an empty sector, which is skipped.
    const struct {
        double from, to;
        plat::COLORREF colour;
    } sectors[] = {{0, highAngle, m_highAlarmColor},
                   {highAngle, lowAngle, m_normalColor},
                   {lowAngle, 180, m_lowAlarmColor}};
    for (const auto& s : sectors) {
        QPoint a, b;
        if (!SpanEnds(s.from, s.to, a, b))
            continue;
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, s.colour));
        dc.SelectBrush(plat::Brush(s.colour));
        dc.Pie(d.cx - r, d.cy - r, d.cx + r, d.cy + r, a.x(), a.y(), b.x(), b.y());
    }
}

std::string CPie::TickText(double value) const {
    return FormatText("%.2lf", value);
}
