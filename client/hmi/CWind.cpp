/*
 * Draws a wind rose and, on top, a sector whose radius and angle come from one point that carries
 * both speed and direction. UpdateFromChannel keeps a copy of the newest point. Paint sets the
 * client rectangle and font deltas, Draw derives m_rose from that rectangle, and DrawSector relies
 * on m_rose, so the steps keep this order. Settings come from the dialog or from a stored record.
 */
#include "client/hmi/CWind.h"

#include "client/hmi/CSelchDisplayDlg.h"
#include "client/hmi/ElementDialogSettings.h"
#include "client/hmi/ElementText.h"
#include "client/hmi/HmiRegistry.h"

// m_listIndex is a member of the base class and is therefore initialised before it is read here.
CWind::CWind() : m_historyIndex(m_listIndex) {}

void CWind::Paint(plat::Dc& dc) {
    m_clientRect = ClientRect();
    SetElementFontDeltas(m_clientRect);
    Draw(dc);
}

void CWind::Draw(plat::Dc& dc) {
    DrawAlarmBackground(dc, m_clientRect);
    dc.SetBkMode(plat::TRANSPARENT);
    m_rose = WindRoseOf(m_clientRect);
    const WindRose& w = m_rose;
    // Turns centre and radius into the bounding box that Ellipse takes; a radius of zero or less
    // draws nothing.
    auto circle = [&](int radius) {
        if (radius > 0)
            dc.Ellipse(w.cx - radius, w.cy - radius, w.cx + radius, w.cy + radius);
    };
    dc.SelectBrush(plat::Brush::Hollow());
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 2, m_textColor));
    for (int radius : w.rings)
        circle(radius);
    dc.SelectPen(plat::Pen(plat::PS_DASH, 1, m_highAlarmColor));
    // The dashed ring puts the high limit at its share of the scale, measured on rings[0], the
    // radius that also bounds the cross.
    circle(PixelOf(ScaleFraction(m_highLimit, m_minLimit, m_maxLimit) * w.rings[0]));
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, m_lowAlarmColor));
    circle(w.diameter / 16);
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, m_textColor));
    dc.MoveTo(w.cx, w.cy - w.rings[0]);
    dc.LineTo(w.cx, w.cy + w.rings[0]);
    dc.MoveTo(w.cx - w.rings[0], w.cy);
    dc.LineTo(w.cx + w.rings[0], w.cy);
    DrawSector(dc);
}

void CWind::DrawSector(plat::Dc& dc) {
    // Both values start afresh at each drawing, so nothing of an earlier point remains when the
    // list is empty.
    m_speed = 0.0;
    m_direction = 0.0;
    if (!m_points.empty() && !m_points.front().m_value.empty()) {
        const LIVEDATA& point = m_points.front();
        // An error text counts as the minimum of the scale; the direction below is treated the
        // same way with its own minimum.
        m_speed = IsDataError(point.m_value) ? m_minLimit : ElementNumber(point.m_value);
        if (!point.m_secondValue.empty())
            m_direction =
                IsDataError(point.m_secondValue) ? m_minLimitEx : ElementNumber(point.m_secondValue);
    }
    // Tested before the speed is held to the scale: a calm reading of 0 draws no sector even where
    // the minimum lies above 0.
    if (m_speed == 0.0)
        return;
    m_speed = HoldTo(m_speed, m_minLimit, m_maxLimit);
    m_direction = HoldTo(m_direction, m_minLimitEx, m_maxLimitEx);
    // Uses the speed already held to the scale; a speed equal to the limit takes the alarm colour.
    const plat::COLORREF colour = m_speed >= m_highLimit ? m_highAlarmColor : m_normalColor;
    const WindSector s = WindSectorOf(m_rose, m_speed, m_direction, m_minLimit, m_maxLimit);
    if (s.radius <= 0)
        return;
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 0, colour));
    dc.SelectBrush(plat::Brush(colour));
    // The order of the two end points decides whether the narrow sector or the rest of the circle
    // is filled.
    dc.Pie(m_rose.cx - s.radius, m_rose.cy - s.radius, m_rose.cx + s.radius, m_rose.cy + s.radius,
           s.second.x(), s.second.y(), s.first.x(), s.first.y());
}

void CWind::UpdateFromChannel(int listIndex) {
    // Emptied first, so a missing or empty history list leaves no reading behind. At most one
    // point is held afterwards.
    m_points.clear();
    m_historyIndex = listIndex;
    const LiveDataList* list = ElementPointList(listIndex);
    if (list && !list->empty())
        m_points.push_back(list->back());
}

int CWind::EditProperties() {
    // Owned by the page's window: it opens on that window's screen, centred on it.
    CSelchDisplayDlg dlg(window());
    dlg.m_elementId = m_elementId;
    dlg.m_channelEx = m_channelEx;
    const OfferedLimits offered = OfferSharedSettings(*this, dlg);
    // These texts are kept through the run, because LimitFromDialog needs the offered text beside
    // the returned one to see whether a limit was left alone.
    const std::string maxExText = LimitText(m_maxLimitEx), minExText = LimitText(m_minLimitEx);
    dlg.m_maxExText = maxExText;
    dlg.m_minExText = minExText;
    if (dlg.DoModal() != plat::IDOK)
        return ElementUnchanged;
    if (dlg.m_deleteRequested)
        return ElementDeleted;
    const std::string channelEx = dlg.m_channelEx.substr(0, 3);
    bool rebound = channelEx != m_channelEx;
    // The call stands left of the "or" on purpose: on the right it would be skipped whenever the
    // second channel had changed, and the shared settings would be lost.
    rebound = TakeSharedSettings(*this, dlg, offered) || rebound;
    m_channelEx = channelEx;
    m_channelExName = dlg.m_channelExName;
    m_maxLimitEx = LimitFromDialog(m_maxLimitEx, maxExText, dlg.m_maxExText);
    m_minLimitEx = LimitFromDialog(m_minLimitEx, minExText, dlg.m_minExText);
    if (rebound)
        ClearElementHistory(m_historyIndex);
    return ElementChanged;
}

void CWind::ApplyElementProperties(ElementPropertyStrings s) {
    // A wind record has 20 entries. The second channel at 3 moves the rectangle to 4, and the
    // second scale comes last, at 18 and 19, as ElementRecord arranges it.
    s.resize(20);
    ApplyIdentity(s, 4);
    m_channelEx = s[3];
    ApplyScaleAndColours(s, 8, 12);
    m_listIndex = ElementInt(s[16]);
    // Must follow the line above, since it copies the index just read.
    m_historyIndex = m_listIndex;
    m_alarmSoundSeconds = ElementInt(s[17]);
    m_maxLimitEx = ElementNumber(s[18]);
    m_minLimitEx = ElementNumber(s[19]);
}
