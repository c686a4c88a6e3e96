/*
 * Paints a thermometer for the newest point, which is the front of m_points. Paint turns its text
 * into m_value, DrawLevel takes the colour from that value and then holds it to the scale, and
 * DrawValueBox places its box by the held value, so these steps depend on their order. The drawing
 * steps share m_value and take m_drawLock themselves. The fonts made in Paint must outlive all of
 * them.
 */
#include "client/hmi/CTemperatureEx.h"

#include "client/hmi/ElementText.h"
#include "client/records/FormatValue.h"

void CTemperatureEx::UpdateFromChannel(int listIndex) {
    TakeNewestPointShortening(listIndex);
}

void CTemperatureEx::Paint(plat::Dc& dc) {
    const plat::Rect client = ClientRect();
    SetElementFontDeltas(client);
    CreateElementFonts();
    DrawAlarmBackground(dc, client);
    dc.SetBkMode(plat::TRANSPARENT);
    const ThermometerLayout t = ThermometerOf(client.Width(), client.Height());
    DrawOutline(dc, t);
    DrawScale(dc, t, client.Width());
    const std::string text = m_points.empty() ? std::string() : m_points.front().m_value;
    // An empty text counts as 0, and a data error puts the column at the bottom of the scale.
    if (text.empty())
        m_value = 0.0;
    else if (IsDataError(text))
        m_value = m_minLimit;
    else
        m_value = ElementNumber(text);
    // DrawValueBox reads the front point, so it needs at least one. It also draws the mercury, so
    // without points just the outline and the scale appear.
    if (!m_points.empty())
        DrawValueBox(dc, t);
    DeleteElementFonts();
}

void CTemperatureEx::DrawOutline(plat::Dc& dc, const ThermometerLayout& t) {
    std::lock_guard lock(m_drawLock);
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, m_textColor));
    dc.SelectBrush(plat::Brush(m_textColor));
    for (int x : {t.cx - t.r, t.cx + t.r}) {
        dc.MoveTo(x, t.tubeTop);
        dc.LineTo(x, t.tubeBottom);
    }
    dc.Rectangle(t.cx - t.r, t.tubeTop, t.cx + t.r, t.tubeBottom);
    const int by = PixelOf(t.bulbY);
    dc.Ellipse(t.cx - t.u, by - t.u, t.cx + t.u, by + t.u);
    // Rounds the top of the tube: the pie has the tube's width and runs between the two ends of
    // its upper edge.
    dc.Pie(t.cx - t.r, t.tubeTop - t.r, t.cx + t.r, t.tubeTop + t.r, t.cx + t.r, t.tubeTop, t.cx - t.r,
           t.tubeTop);
}

void CTemperatureEx::DrawScale(plat::Dc& dc, const ThermometerLayout& t, int width) {
    std::lock_guard lock(m_drawLock);
    dc.SetTextColor(m_textColor);
    dc.SelectFont(m_smallFont);
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    // With 5 major ticks and 5 minor steps this is (5 - 1) * 5 = 20 steps, and the loop draws 21
    // marks as it includes both ends.
    const int steps = (m_majorTicks - 1) * m_minorSteps;
    for (int i = 0; i <= steps; ++i) {
        const int y = PixelOf(t.scaleBottom - i * t.scaleSpan / steps);
        dc.MoveTo(t.scaleX, y);
        if (i % m_minorSteps == 0) {
            dc.LineTo(t.scaleX + width / 20, y);
            // The text hangs down from its position, so it starts one step above its mark to stand
            // beside it. On a scale of 0 to 100, i = 5 is labelled with the value 25.
            dc.TextOut(t.scaleX + width / 20, PixelOf(t.scaleBottom - (i + 1) * t.scaleSpan / steps),
                       FormatValue(m_minLimit + (m_maxLimit - m_minLimit) * i / steps));
        } else {
            dc.LineTo(t.scaleX + width / 30, y);
        }
    }
}

void CTemperatureEx::DrawLevel(plat::Dc& dc, const ThermometerLayout& t) {
    std::lock_guard lock(m_drawLock);
    // The colour has to be taken before the value is held to the scale. A reading of 120 on a
    // scale of 0 to 100 is coloured as 120 but drawn as 100.
    m_mercuryColor = ValueColour(m_value);
    m_value = HoldTo(m_value, m_minLimit, m_maxLimit);
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, m_mercuryColor));
    dc.SelectBrush(plat::Brush(m_mercuryColor));
    const int top = PixelOf(t.scaleBottom - ScaledLength(t.scaleSpan, m_value, m_minLimit, m_maxLimit));
    dc.Rectangle(t.cx - t.r + 1, top, t.cx + t.r, t.tubeBottom);
    const int by = PixelOf(t.bulbY);
    dc.Ellipse(t.cx - t.u + 1, by - t.u + 1, t.cx + t.u - 1, by + t.u - 1);
}

void CTemperatureEx::DrawValueBox(plat::Dc& dc, const ThermometerLayout& t) {
    std::lock_guard lock(m_drawLock);
    // Must run before yv is worked out, because it holds m_value to the scale and so keeps the box
    // level with the mercury.
    DrawLevel(dc, t);
    const int yv = PixelOf(t.scaleBottom - ScaledLength(t.scaleSpan, m_value, m_minLimit, m_maxLimit));
    const int x1 = t.cx - t.r;
    const plat::COLORREF box = plat::RGB(0, 0, 100);
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, plat::RGB(255, 255, 255)));
    dc.SelectBrush(plat::Brush(box));
    dc.RoundRect(x1 - 54, yv - 10, x1 - 14, yv + 10, 5, 5);
    dc.Polygon({{x1 - 10, yv}, {x1 - 14, yv - 5}, {x1 - 14, yv + 5}});
    // Lines in the box colour paint over the white border where the arrow joins the box, so that
    // both look like one shape.
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, box));
    dc.MoveTo(x1 - 15, yv - 5);
    dc.LineTo(x1 - 15, yv + 5);
    dc.MoveTo(x1 - 14, yv - 4);
    dc.LineTo(x1 - 14, yv + 4);
    const plat::Rect inner(x1 - 51, yv - 7, x1 - 17, yv + 7);
    const plat::COLORREF light = plat::RGB(205, 205, 205);
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, light));
    dc.SelectBrush(plat::Brush(light));
    dc.RoundRect(inner.left, inner.top, inner.right, inner.bottom, 3, 3);
    // The shown number comes from the point's text and not from m_value, so a reading beyond the
    // scale still appears in full.
    const std::string text = m_points.front().m_value;
    dc.SetTextColor(plat::RGB(0, 0, 0));
    dc.SetTextAlign(plat::TA_RIGHT | plat::TA_TOP);
    dc.TextOut(inner.right - 2, inner.top, IsDataError(text) ? "error" : FormatValue(ElementNumber(text)));
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
}
