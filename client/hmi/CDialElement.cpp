/*
 * Strokes and fills the parts shared by the circular dials. Geometry arrives ready in DialLayout
 * and the needle corners, so drawing bezel, hub and needle changes no field; Paint refreshes
 * m_clientRect before handing over to Draw.
 */
#include "client/hmi/CDialElement.h"

#include "client/hmi/ElementText.h"
#include "client/widgets/CreateCalibriFont.h"

CDialElement::CDialElement(int startAngle, int endAngle, int majorDivisions, int minorDivisions)
    : m_startAngle(startAngle), m_endAngle(endAngle), m_majorDivisions(majorDivisions),
      m_minorDivisions(minorDivisions) {
    m_textColor = plat::RGB(62, 62, 62);
}

void CDialElement::Paint(plat::Dc& dc) {
    m_clientRect = ClientRect();
    Draw(dc);
}

void CDialElement::DrawBezel(plat::Dc& dc, const DialLayout& d, bool wholeCircle) const {
    const QPoint end = PolarPoint(d.cx, d.cy, m_endAngle, d.r);
    const QPoint start = PolarPoint(d.cx, d.cy, m_startAngle, d.r);
    // The strokes share one radius, and the wide dark ones come first so that the narrower light
    // ones stay visible on top: with d.t = 3, k = 3 gives width 6 and grey 72, k = 1 width 2 and
    // grey 194.
    for (int k = d.t; k >= 1; --k) {
        const int g = PixelOf(255 - 183.0 * k / d.t);
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 2 * k, plat::RGB(g, g, g)));
        if (wholeCircle)
            dc.Arc(d.cx - d.r, d.cy - d.r, d.cx + d.r, d.cy + d.r, end.x(), end.y(), end.x(), end.y());
        else
            dc.Arc(d.cx - d.r, d.cy - d.r, d.cx + d.r, d.cy + d.r, end.x(), end.y(), start.x(), start.y());
    }
}

void CDialElement::DrawHub(plat::Dc& dc, const DialLayout& d) const {
    dc.SelectBrush(plat::Brush::Hollow());
    const int outer = 3 * d.u / 4;
    for (int k = outer; k >= 0; --k) {
        // With d.u = 8 the rings run from black at k = 6 to white at k = 0; the test avoids
        // dividing by zero.
        const int g = d.u > 0 ? PixelOf(255 - 255.0 * 4 * k / (3 * d.u)) : 255;
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, plat::RGB(g, g, g)));
        dc.Ellipse(d.cx - k, d.cy - k, d.cx + k, d.cy + k);
    }
}

void CDialElement::DrawNeedle(plat::Dc& dc, const std::array<QPoint, 4>& n, bool wideFirst) const {
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, m_needleColor));
    dc.SelectBrush(plat::Brush(m_needleColor));
    dc.Polygon(n.data(), 4);
    // A clip set by the caller bounds the fill alone; the edges and later drawing are unclipped.
    dc.ResetClip();
    dc.SelectPen(plat::Pen(plat::PS_SOLID, wideFirst ? 2 : 1, m_needleColor));
    dc.Polyline({n[1], n[0], n[3]});
    dc.SelectPen(plat::Pen(plat::PS_SOLID, wideFirst ? 1 : 2, m_needleColor));
    dc.Polyline({n[1], n[2], n[3]});
}

void CDialElement::MakeLabelFont(plat::Dc& dc, const DialLayout& d) {
    CreateCalibriFont(m_labelFont, d.r / 6, 0, plat::FW_NORMAL);
    dc.SelectFont(m_labelFont);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(m_textColor);
}
