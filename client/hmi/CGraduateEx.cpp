/*
 * Derives its geometry from the client rectangle on each paint: the plate, the channel inside it,
 * then the scale and the level bar measured along the channel. The two rectangles are members, but
 * Draw sets them afresh before it uses them. Without a reading the tube and its scale stand alone.
 */
#include "client/hmi/CGraduateEx.h"

#include "client/hmi/ElementText.h"
#include "client/records/FormatValue.h"

void CGraduateEx::Draw(plat::Dc& dc) {
    CreateElementFonts();
    DrawAlarmBackground(dc, m_clientRect);
    const plat::Rect& c = m_clientRect;
    const int w = c.Width();
    // A client from 0 to 350 gives a plate from 150 to 200; its width of 50 insets the channel by
    // 14 on each side, leaving it 22 wide.
    m_plateRect = plat::Rect(c.left + 3 * w / 7, c.top + 20, c.left + 4 * w / 7, c.bottom - 20);
    const int p = m_plateRect.Width();
    m_channelRect = m_plateRect;
    m_channelRect.Inflate(-2 * p / 7, -2 * p / 7);
    if (!m_plateRect.IsEmpty()) {
        const plat::COLORREF plate = plat::RGB(108, 108, 108), channel = plat::RGB(243, 240, 233);
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, plate));
        dc.SelectBrush(plat::Brush(plate));
        dc.RoundRect(m_plateRect.left, m_plateRect.top, m_plateRect.right, m_plateRect.bottom, 20, 20);
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, channel));
        dc.SelectBrush(plat::Brush(channel));
        dc.RoundRect(m_channelRect.left, m_channelRect.top, m_channelRect.right, m_channelRect.bottom, 4, 4);
    }

    const plat::Rect& ch = m_channelRect;
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(m_textColor);
    dc.SelectFont(m_smallFont);
    dc.SetTextAlign(plat::TA_RIGHT | plat::TA_BASELINE);
    for (int i = 0; i <= 5; ++i)
        dc.TextOut(m_plateRect.left - 10, ch.bottom - i * (ch.Height() / 5), ScaleLabel(i, 5));
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);

    if (!m_points.empty() && !m_points.front().m_value.empty()) {
        const std::string& text = m_points.front().m_value;
        // A data error shows as the minimum and other readings are held to the scale, so the bar
        // does not outgrow the channel; its colour comes from the held value.
        const double v = IsDataError(text) ? m_minLimit : HoldTo(ElementNumber(text), m_minLimit, m_maxLimit);
        const int cw = ch.Width();
        const int d = PixelOf(ScaledLength(ch.Height(), v, m_minLimit, m_maxLimit));
        const plat::COLORREF colour = ValueColour(v);
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, colour));
        dc.SelectBrush(plat::Brush(colour));
        dc.Rectangle(ch.left + 2 * cw / 7, ch.bottom - d, ch.right - 2 * cw / 7, ch.bottom - 1);
    }
    DeleteElementFonts();
}
