/*
 * Shows one channel's newest reading as text in a double-framed box and lets the user rebind and
 * recolour it. UpdateFromChannel puts the reading into m_valueText, and Paint takes the current
 * client rectangle before Draw lays the boxes and the text out in it. Settings arrive on two ways
 * into the same members: from the dialog in EditProperties, and from a stored record in
 * ApplyElementProperties.
 */
#include "client/hmi/CText.h"

#include "client/hmi/CTextproperity.h"
#include "client/hmi/ElementText.h"
#include "client/hmi/HmiRegistry.h"
#include "client/records/PointLists.h"
#include "client/widgets/CreateCalibriFont.h"

void CText::Paint(plat::Dc& dc) {
    m_clientRect = ClientRect();
    Draw(dc);
}

void CText::Draw(plat::Dc& dc) {
    const plat::Rect& c = m_clientRect;
    plat::Font valueFont;
    CreateCalibriFont(valueFont, 20, 0, plat::FW_NORMAL);
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, plat::RGB(0, 2, 0)));
    // The outer box leaves 17 pixels free at the bottom and the inner one lies 3 pixels inside it:
    // a client area 60 high gives bottoms at 43 and 40.
    m_outerRect = plat::Rect(c.left, c.top, c.right, c.bottom - 17);
    dc.SelectBrush(plat::Brush(m_borderColor));
    dc.Rectangle(m_outerRect);
    m_innerRect = plat::Rect(c.left + 3, c.top + 3, c.right - 3, c.bottom - 20);
    dc.SelectBrush(plat::Brush(m_centreColor));
    dc.Rectangle(m_innerRect);
    dc.SelectFont(valueFont);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(m_penColor);
    dc.DrawText(m_valueText, plat::Rect(c.left + 8, c.top + 6, c.right - 3, c.bottom - 3),
                plat::DT_LEFT | plat::DT_TOP | plat::DT_NOPREFIX);
}

void CText::UpdateFromChannel(int listIndex) {
    LiveDataList* list = ElementPointList(listIndex);
    if (!list || list->empty()) {
        m_valueText = "N.A.";
        return;
    }
    // Dropping starts only from two points up, so back() below still has a point to read.
    if (list->size() > 1)
        DropOldestElementPoint(listIndex);
    m_valueText = list->back().m_value;
}

int CText::EditProperties() {
    // Owned by the page's window: it opens on that window's screen, centred on it.
    CTextproperity dlg(window());
    dlg.m_deviceId = m_deviceId;
    dlg.m_channel = m_channel;
    dlg.m_penColor = m_penColor;
    dlg.m_centreColor = m_centreColor;
    dlg.m_borderColor = m_borderColor;
    dlg.m_valueText = m_valueText;
    if (dlg.DoModal() != plat::IDOK)
        return ElementUnchanged;
    if (dlg.m_deleteRequested)
        return ElementDeleted;
    // Compared before the members are overwritten below; afterwards the old binding would be gone.
    const bool rebound = dlg.m_deviceId != m_deviceId || dlg.m_channel != m_channel;
    m_deviceId = dlg.m_deviceId;
    m_channel = dlg.m_channel;
    m_deviceName = dlg.m_deviceName;
    m_channelName = dlg.m_channelName;
    m_penColor = dlg.m_penColor;
    m_centreColor = dlg.m_centreColor;
    m_borderColor = dlg.m_borderColor;
    m_valueText = dlg.m_valueText;
    const LiveDataList* list = ElementPointList(m_listIndex);
    if (rebound && list && !list->empty()) {
        // The stored points belong to the former channel, so they go and the text starts again at
        // "N.A.".
        ClearElementHistory(m_listIndex);
        m_valueText = "N.A.";
    }
    return ElementChanged;
}

void CText::ApplyElementProperties(ElementPropertyStrings s) {
    // Pads a short record with empty strings so that the indexes up to 10 exist: section, logger
    // and channel at 0 to 2, rectangle from 3, colours from 7, list index at 10.
    s.resize(11);
    ApplyIdentity(s, 3);
    m_centreColor = ParseColourText(s[7]);
    m_borderColor = ParseColourText(s[8]);
    m_penColor = ParseColourText(s[9]);
    m_listIndex = ElementInt(s[10]);
}
