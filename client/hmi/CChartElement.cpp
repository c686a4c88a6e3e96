/*
 * Draws a chart of recent readings on a grid and answers a mouse position with a tip text.
 * UpdateFromChannel copies the points, newest first; Paint measures the window and calls Draw,
 * which places the points and leaves their shape to the subclass's DrawSeries. DrawAxes has to run
 * before the other plot steps because it computes m_plot, and ScalePoints before whatever reads a
 * point's position. ScalePoints also saves the placed points in m_plottedPoints, so tips match the
 * last drawing even after newer points have arrived.
 */
#include "client/hmi/CChartElement.h"

#include "client/hmi/ElementText.h"
#include "client/widgets/CreateCalibriFont.h"

void CChartElement::Paint(plat::Dc& dc) {
    m_clientRect = ClientRect();
    // The window's size with its corner at 0, 0, the coordinates in which GetTipText tests the
    // mouse.
    m_drawRect = plat::Rect(0, 0, m_clientRect.Width(), m_clientRect.Height());
    ElementFontDeltas(static_cast<long long>(m_drawRect.Width()) * m_drawRect.Height(), m_valueFontDelta,
                      m_axisFontDelta);
    Draw(dc);
}

void CChartElement::Draw(plat::Dc& dc) {
    CreateCalibriFont(m_valueFont, 20 + m_valueFontDelta, 0, plat::FW_NORMAL);
    CreateCalibriFont(m_axisFont, 20 + m_axisFontDelta, 0, plat::FW_NORMAL);
    // Comes first because it fills the whole rectangle and would cover the axes and the series.
    if (m_alarmState > 0)
        DrawAlarmBack(dc);
    DrawAxes(dc);
    ScalePoints();
    dc.SetTextColor(m_textColor);
    DrawTimeLabels(dc);
    DrawSeries(dc);
    DrawAlarmLines(dc);
    DrawValueLabel(dc);
    dc.SetBkMode(plat::TRANSPARENT);
    // Released only after the last text is drawn, since the label steps select these fonts; the
    // next Draw creates them again.
    m_valueFont.Release();
    m_axisFont.Release();
}

void CChartElement::DrawAlarmBack(plat::Dc& dc) {
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, ElementAlarmBackColour));
    dc.SelectBrush(plat::Brush(ElementAlarmBackColour));
    dc.Rectangle(m_drawRect);
}

void CChartElement::DrawAxes(plat::Dc& dc) {
    m_plot = ChartPlotOf(m_drawRect.Width(), m_drawRect.Height());
    const plat::Rect& p = m_plot.plot;
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, m_textColor));
    dc.SelectBrush(plat::Brush::Hollow());
    dc.Rectangle(p);
    for (int i = 1; i <= 5; ++i) {
        const int y = PixelOf(p.bottom - i * m_plot.yStep);
        dc.MoveTo(p.left, y);
        dc.LineTo(p.right, y);
    }
    for (int i = 10; i <= 30; i += 10) {
        const int x = PixelOf(p.left + i * m_plot.xStep);
        dc.MoveTo(x, p.top);
        dc.LineTo(x, p.bottom);
    }
    dc.SelectFont(m_axisFont);
    dc.SetTextColor(m_textColor);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextAlign(plat::TA_RIGHT | plat::TA_TOP);
    for (int i = 0; i <= 6; ++i) {
        // Label i stands at grid height i. With limits 0 and 50, i = 3 gives "25.000", which the
        // cut to five characters turns into "25.00".
        const double value = m_minLimit + (m_maxLimit - m_minLimit) / 6 * i;
        dc.TextOut(p.left - 2, PixelOf(p.bottom - i * m_plot.yStep - 5),
                   FormatText("%.3f", value).substr(0, 5));
    }
}

void CChartElement::ScalePoints() {
    int i = 0;
    for (LIVEDATA& point : m_points) {
        if (!point.m_value.empty()) {
            const ChartPosition at = ChartPointAt(m_plot, i, ElementNumber(point.m_value),
                                                  IsDataError(point.m_value), m_minLimit, m_maxLimit);
            point.m_x = at.at.x();
            point.m_y = at.at.y();
            point.m_flag = at.clipped ? 1 : 0;
        }
        // Counts points without a value too, so they keep their slot and the older readings do not
        // move up.
        ++i;
    }
    m_plottedPoints = m_points;
}

void CChartElement::DrawTimeLabels(plat::Dc& dc) {
    dc.SelectFont(m_axisFont);
    dc.SetTextAlign(plat::TA_RIGHT | plat::TA_TOP);
    int i = 0;
    for (const LIVEDATA& point : m_points) {
        // Labels every twentieth point, counted from the newest: of 39 points, those at index 0
        // and 20.
        if (i % 20 == 0)
            dc.TextOut(point.m_x, m_plot.plot.bottom + 5, point.m_time);
        ++i;
    }
}

// A reading equal to a limit is already in alarm: with limits 10 and 80, 80 is high, 10 is low and
// 45 normal. The high limit is tested first, so it wins if the two overlap.
plat::COLORREF CChartElement::PointColour(const LIVEDATA& point) const {
    const double v = ElementNumber(point.m_value);
    if (v >= m_highLimit)
        return m_highAlarmColor;
    if (v <= m_lowLimit || IsDataError(point.m_value))
        return m_lowAlarmColor;
    return m_normalColor;
}

// m_flag is set by ScalePoints for a reading clipped to the scale, which is why the pen is dashed.
plat::Pen CChartElement::PointPen(const LIVEDATA& point, plat::COLORREF colour) {
    return plat::Pen(point.m_flag ? plat::PS_DASH : plat::PS_SOLID, 1, colour);
}

void CChartElement::DrawAlarmLines(plat::Dc& dc) {
    const plat::Rect& p = m_plot.plot;
    dc.SelectFont(m_axisFont);
    dc.SetTextAlign(plat::TA_RIGHT | plat::TA_TOP);
    // The high limit is drawn second, so its line lies on top where both fall on the same height.
    for (const auto& [limit, colour] :
         {std::pair{m_lowLimit, m_lowAlarmColor}, std::pair{m_highLimit, m_highAlarmColor}}) {
        const int y = ChartLimitY(m_plot, limit, m_minLimit, m_maxLimit);
        dc.SetTextColor(colour);
        dc.TextOut(p.left - 3, y, FormatElementValue(limit));
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 2, colour));
        dc.MoveTo(p.left, y);
        dc.LineTo(p.right, y);
    }
}

void CChartElement::DrawValueLabel(plat::Dc& dc) {
    if (m_points.empty())
        return;
    // The front point is the newest, as UpdateFromChannel stores them in that order. A data error
    // is shown as its own text, not as a number.
    const std::string& text = m_points.front().m_value;
    dc.SelectFont(m_valueFont);
    dc.SetTextColor(m_textColor);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextAlign(plat::TA_RIGHT | plat::TA_TOP);
    dc.TextOut(m_drawRect.Width() - 15, 20,
               IsDataError(text) ? text : FormatElementValue(ElementNumber(text)));
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
}

void CChartElement::UpdateFromChannel(int listIndex) {
    m_points.clear();
    m_historyIndex = listIndex;
    const LiveDataList* list = ElementPointList(listIndex);
    if (!list)
        return;
    const std::size_t capacity = PointCapacity();
    // Walks the list from its newest end: of 100 points and a capacity of 39, it takes index 99
    // down to 61.
    for (auto it = list->rbegin(); it != list->rend() && m_points.size() < capacity; ++it)
        m_points.push_back(*it);
}

// The default target reaches 2 pixels from the point in each direction; a chart with larger shapes
// overrides it.
bool CChartElement::Hits(const QPoint& at, int x, int y) const {
    return plat::Rect(at.x() - 2, at.y() - 2, at.x() + 2, at.y() + 2).Contains(x, y);
}

std::string CChartElement::GetTipText(int x, int y) {
    if (!m_drawRect.Contains(x, y))
        return {};
    // The first hit wins, so where targets overlap the tip describes the newest reading.
    for (const LIVEDATA& point : m_plottedPoints) {
        if (point.m_value.empty() || !Hits(QPoint(point.m_x, point.m_y), x, y))
            continue;
        // substr throws when it starts past the end, so a date that is too short gives empty parts
        // here.
        auto part = [&](std::size_t from, std::size_t count) {
            return from < point.m_date.size() ? point.m_date.substr(from, count) : std::string();
        };
        // Expects one separator after the second and one after the fifth character: "ab-cd-efgh"
        // becomes "ab/cd/efgh".
        const std::string date = part(0, 2) + "/" + part(3, 2) + "/" + part(6, 4);
        const std::string word = TipTimeWord();
        return "\nChannel Value: " + point.m_value + "\r\nChannel No.: " + m_channel.substr(0, 3) +
               "\r\nChannel Name: " + m_channelName + "\r\n" + word + " Date: " + date + "\r\n" + word +
               " Time: " + point.m_time + "\r\n\nDevice ID: " + m_deviceId +
               "\r\nDevice Name: " + m_deviceName + "\r\n";
    }
    return {};
}
