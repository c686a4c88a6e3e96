/*
 * Draws the frame common to the half-disc gauges and leaves the coloured ranges and the tick texts
 * to the derived class. Paint fixes the client rectangle and the font deltas; Draw then works out
 * the disc and the two limit angles and layers ranges, rim, ticks and needle in that order. Angles
 * run counter-clockwise from 0 at the right to 180 at the left, so a larger reading has a smaller
 * angle. m_disc must be set before the drawing helpers run, since they take centre and radius from
 * it.
 */
#include "client/hmi/CHalfDiscElement.h"

#include "client/hmi/ElementText.h"

#include <algorithm>
#include <cmath>

void CHalfDiscElement::Paint(plat::Dc& dc) {
    m_clientRect = ClientRect();
    const long long area = static_cast<long long>(m_clientRect.Width()) * m_clientRect.Height();
    // ElementFontDeltas comes first in the test, so it runs whether or not the class drops its
    // small scale.
    if (!ElementFontDeltas(area, m_fontDelta, m_primaryFontDelta) && DropsSmallScale()) {
        m_clientRect.right = 0;
        m_clientRect.bottom = 0;
    }
    Draw(dc);
}

bool CHalfDiscElement::SpanEnds(double from, double to, QPoint& a, QPoint& b) const {
    from = std::clamp(from, 0.0, 180.0);
    to = std::clamp(to, 0.0, 180.0);
    // Written as a negation so that a NaN angle also counts as an empty span.
    if (!(to > from))
        return false;
    // Far out on the rays, so the direction survives the cut to whole pixels.
    a = PolarPoint(m_disc.cx, m_disc.cy, from, 1000.0 + m_disc.radius);
    b = PolarPoint(m_disc.cx, m_disc.cy, to, 1000.0 + m_disc.radius);
    return true;
}

void CHalfDiscElement::DrawArc(plat::Dc& dc, int radius, double from, double to) const {
    QPoint a, b;
    if (radius <= 0 || !SpanEnds(from, to, a, b))
        return;
    dc.Arc(m_disc.cx - radius, m_disc.cy - radius, m_disc.cx + radius, m_disc.cy + radius, a.x(), a.y(),
           b.x(), b.y());
}

void CHalfDiscElement::Draw(plat::Dc& dc) {
    CreateElementFonts();
    DrawAlarmBackground(dc, m_clientRect);
    m_disc = HalfDiscOf(m_clientRect);
    const double highAngle = HalfDiscAngle(m_highLimit, m_minLimit, m_maxLimit);
    const double lowAngle = HalfDiscAngle(m_lowLimit, m_minLimit, m_maxLimit);
    if (m_disc.radius > 0) {
        DrawRanges(dc, highAngle, lowAngle);
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 2, plat::RGB(255, 255, 255)));
        DrawArc(dc, m_disc.radius, 0, 180);
        dc.SetTextColor(m_textColor);
        dc.SetBkMode(plat::TRANSPARENT);
        dc.SelectFont(m_smallFont);
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, plat::RGB(255, 255, 255)));
        const double unitsPerDegree = (m_maxLimit - m_minLimit) / 180;
        // With limits 0 and 90 a degree is worth 0.5, so a = 60 is drawn at angle 120 with the
        // value 30.
        for (int a = 0; a <= 180; a += 10)
            DrawTick(dc, 180 - a, TickText(a * unitsPerDegree + m_minLimit));
        // Too small a disc has no needle either.
        DrawNeedle(dc, highAngle, lowAngle);
    }
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    if (EndsTransparent())
        dc.SetBkMode(plat::TRANSPARENT);
    DeleteElementFonts();
}

void CHalfDiscElement::DrawTick(plat::Dc& dc, double angle, const std::string& text) const {
    const int r = m_disc.radius;
    const QPoint outer = PolarPoint(m_disc.cx, m_disc.cy, angle, r);
    // Multiples of 30 carry text, aligned to run inwards from its anchor; the other ticks return
    // early. With radius 160 a short tick covers radii 150 to 160 and a labelled one 140 to 160,
    // with its text anchored at 128.
    const int c = static_cast<int>(std::lround(angle));
    unsigned align = 0;
    switch (c) {
    case 0:
        align = plat::TA_RIGHT | plat::TA_BOTTOM;
        break;
    case 30:
    case 60:
        align = plat::TA_RIGHT | plat::TA_TOP;
        break;
    case 90:
        align = plat::TA_CENTER | plat::TA_TOP;
        break;
    case 120:
    case 150:
        align = plat::TA_LEFT | plat::TA_TOP;
        break;
    case 180:
        align = plat::TA_LEFT | plat::TA_BOTTOM;
        break;
    default:
        dc.MoveTo(outer);
        dc.LineTo(PolarPoint(m_disc.cx, m_disc.cy, angle, r - r / 16));
        return;
    }
    const QPoint at = PolarPoint(m_disc.cx, m_disc.cy, angle, r - r / 5);
    dc.SetTextAlign(align);
    dc.TextOut(at.x(), at.y(), text);
    dc.MoveTo(outer);
    dc.LineTo(PolarPoint(m_disc.cx, m_disc.cy, angle, r - r / 8));
}

void CHalfDiscElement::DrawNeedle(plat::Dc& dc, double highAngle, double lowAngle) const {
    // Without a reading the needle rests at the left end, filled black.
    double angle = 180.0;
    plat::COLORREF fill = plat::RGB(0, 0, 0);
    if (!m_points.empty() && !m_points.front().m_value.empty()) {
        const std::string& text = m_points.front().m_value;
        const double t = IsDataError(text) ? m_minLimit : ElementNumber(text);
        angle = HalfDiscAngle(t, m_minLimit, m_maxLimit);
        // Angles fall as readings rise, hence <= for the high alarm; a reading exactly on a limit
        // counts as an alarm. On a scale of 0 to 100 with a high limit of 80, highAngle is 36, and
        // a reading of 90 at 18 degrees takes the high colour.
        fill = angle <= highAngle ? m_highAlarmColor : angle >= lowAngle ? m_lowAlarmColor : m_normalColor;
    }
    const HalfDiscNeedle needle = HalfDiscNeedleOf(m_disc, angle);
    const plat::COLORREF white = plat::RGB(255, 255, 255);
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, white));
    dc.SelectBrush(needle.hollow ? plat::Brush::Hollow() : plat::Brush(fill));
    dc.Polygon(needle.corners.data(), 4);
    if (needle.hubRadius > 0) {
        dc.SelectBrush(plat::Brush(white));
        dc.Ellipse(m_disc.cx - needle.hubRadius, m_disc.cy - needle.hubRadius, m_disc.cx + needle.hubRadius,
                   m_disc.cy + needle.hubRadius);
    }
}
