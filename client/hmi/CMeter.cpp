/*
 * Builds the dial in layers: white face, grey foot, scale, needle and hub. DrawScale must run
 * before the needle, because its ticks refill m_needleClip, which Draw then selects as the clip
 * polygon. Angles are in degrees counter-clockwise, so the scale starts at 225 at the lower left
 * and runs clockwise over the top to the lower right.
 */
#include "client/hmi/CMeter.h"

#include "client/hmi/ElementText.h"

void CMeter::Draw(plat::Dc& dc) {
    DrawAlarmBackground(dc, m_clientRect);
    const DialLayout d = DialOf(m_clientRect, 20);
    const QPoint p1 = PolarPoint(d.cx, d.cy, m_startAngle, d.r);
    const QPoint p2 = PolarPoint(d.cx, d.cy, m_endAngle, d.r);
    const plat::COLORREF white = plat::RGB(255, 255, 255), foot = plat::RGB(72, 72, 72);
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, white));
    dc.SelectBrush(plat::Brush(white));
    const int face = d.r - d.r / 11;
    // The pie runs counter-clockwise from p2 at 315 degrees over the top to p1 at 225, which
    // leaves the lower quarter open; the triangle drawn next fills that quarter up to the line
    // between p1 and p2.
    dc.Pie(d.cx - face, d.cy - face, d.cx + face, d.cy + face, p2.x(), p2.y(), p1.x(), p1.y());
    dc.Polygon({QPoint(d.cx, d.cy), p1, p2});
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, foot));
    dc.SelectBrush(plat::Brush(foot));
    // The foot is a strip across the bottom between the two end angles; a dial radius of 180 puts
    // its corners at radii 170 and 190.
    const double inner = d.r - d.r / 18, outer = d.r + d.r / 18;
    dc.Polygon({PolarPoint(d.cx, d.cy, m_startAngle, inner), PolarPoint(d.cx, d.cy, m_startAngle, outer),
                PolarPoint(d.cx, d.cy, m_endAngle, outer), PolarPoint(d.cx, d.cy, m_endAngle, inner)});

    DrawScale(dc, d);

    const std::string text = m_points.empty() ? std::string() : m_points.front().m_value;
    // No reading gives 0.0, which need not be the minimum, while a data error gives the minimum.
    if (text.empty())
        m_value = 0.0;
    else
        m_value = IsDataError(text) ? m_minLimit : ElementNumber(text);
    const double angle = MeterNeedleAngle(m_value, m_minLimit, m_maxLimit);
    dc.SelectClipPolygon(m_needleClip);
    DrawNeedle(dc, MeterNeedle(d, angle), angle > 90);
    DrawHub(dc, d);
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    dc.SetBkMode(plat::TRANSPARENT);
    m_labelFont.Release();
}

void CMeter::DrawScale(plat::Dc& dc, const DialLayout& d) {
    DrawBezel(dc, d, false);

    const MeterZones zones = MeterZonesOf(m_minLimit, m_maxLimit, m_lowLimit, m_highLimit);
    // The 270 degree sweep is split into 150 stations of 1.8 degrees. Neighbouring bands share
    // their border station, so no gap opens: with low = 30 and normal = 90 the borders are
    // stations 30 and 120, at 171 and 9 degrees.
    auto station = [&](int i, double radius) { return PolarPoint(d.cx, d.cy, 225 - 1.8 * i, radius); };
    const struct {
        int from, to;
        plat::COLORREF colour;
    } bands[] = {{0, zones.low, m_lowAlarmColor},
                 {zones.low, zones.low + zones.normal, m_normalColor},
                 {zones.low + zones.normal, 150, m_highAlarmColor}};
    for (const auto& band : bands) {
        if (band.to <= band.from)
            continue;
        std::vector<QPoint> polygon;
        for (int i = band.from; i <= band.to; ++i)
            polygon.push_back(station(i, d.r - d.t));
        for (int i = band.to; i >= band.from; --i)
            polygon.push_back(station(i, 0.9 * d.r));
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, band.colour));
        dc.SelectBrush(plat::Brush(band.colour));
        dc.Polygon(polygon);
    }

    const int ticks = m_majorDivisions * m_minorDivisions;
    // Six major by five minor divisions give 30 steps of 9 degrees, so every fifth tick is a major
    // one, such as k = 5 at 180 degrees.
    const double step = 270.0 / ticks;
    const double outer = d.r - 2 * d.t, major = 0.8 * d.r, minor = (0.8 * d.r + outer) / 2;
    std::vector<QPoint> majorEnds;
    m_needleClip.clear();
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, m_textColor));
    for (int k = 0; k <= ticks; ++k) {
        const double angle = 225 - step * k;
        const QPoint from = PolarPointRounded(d.cx, d.cy, angle, outer);
        const QPoint to = PolarPointRounded(d.cx, d.cy, angle, k % m_minorDivisions == 0 ? major : minor);
        dc.MoveTo(from);
        dc.LineTo(to);
        m_needleClip.push_back(from);
        if (k % m_minorDivisions == 0)
            majorEnds.push_back(to);
    }

    MakeLabelFont(dc, d);
    const int h = d.r / 6;
    const struct {
        unsigned align;
        int dx, dy;
    } places[] = {
        {plat::TA_LEFT | plat::TA_BOTTOM, 0, h / 2},    {plat::TA_LEFT | plat::TA_BASELINE, 0, h / 3},
        {plat::TA_LEFT | plat::TA_TOP, -h / 4, -h / 8}, {plat::TA_CENTER | plat::TA_TOP, 0, 0},
        {plat::TA_RIGHT | plat::TA_BASELINE, 0, h / 2}, {plat::TA_RIGHT | plat::TA_BASELINE, 0, h / 3},
        {plat::TA_RIGHT | plat::TA_BOTTOM, 0, h / 2}};
    // The bounds keep i inside both places and majorEnds. With limits 0 and 120, label 2 reads
    // 40.0 and stands at 135 degrees.
    for (int i = 0; i <= 6 && i < static_cast<int>(majorEnds.size()); ++i) {
        const QPoint at = majorEnds[static_cast<std::size_t>(i)];
        dc.SetTextAlign(places[i].align);
        dc.TextOut(at.x() + places[i].dx, at.y() + places[i].dy,
                   FormatText("%.1f", m_minLimit + (m_maxLimit - m_minLimit) * i / 6));
    }
}
