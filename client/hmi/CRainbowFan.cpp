/*
 * Builds the coloured band from concentric arcs, each split at the two limit angles.
 */
#include "client/hmi/CRainbowFan.h"

#include "client/records/FormatValue.h"

void CRainbowFan::DrawRanges(plat::Dc& dc, double highAngle, double lowAngle) {
    const int r = m_disc.radius;
    // A radius of 100 gives arcs from 99 down to 81; the pen is 2 wide and the radius shrinks by
    // 1, so neighbouring arcs overlap.
    for (int i = 1; i < r / 5; ++i) {
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 2, m_highAlarmColor));
        DrawArc(dc, r - i, 0, highAngle);
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 2, m_normalColor));
        DrawArc(dc, r - i, highAngle, lowAngle);
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 2, m_lowAlarmColor));
        DrawArc(dc, r - i, lowAngle, 180);
    }
}

std::string CRainbowFan::TickText(double value) const {
    return FormatValue(value);
}
