/*
 * Shows one of four pictures according to m_lampState and carries settings between the element,
 * its dialog and its property strings. Paint takes the client rectangle before it calls Draw,
 * which depends on it for position and clipping. Nothing here works out the lamp state beyond its
 * starting value of 0.
 */
#include "client/hmi/CLampElement.h"

#include "client/hmi/CSetiKOProperities.h"
#include "client/hmi/ElementText.h"
#include "platform/gdi/Resources.h"

#include <algorithm>
#include <map>

namespace {

// The lamps repaint every few seconds; their pictures are read once.
const QImage& Picture(int id) {
    static std::map<int, QImage> pictures;
    auto it = pictures.find(id);
    // A null image from a failed load is kept as well, so it is not tried again; Draw tests for
    // it. Map entries stay in place when others are added, so the returned reference remains
    // valid.
    if (it == pictures.end())
        it = pictures.emplace(id, plat::LoadBitmapResource(id)).first;
    return it->second;
}

} // namespace

CLampElement::CLampElement(int lampType, const std::array<int, 4>& pictures)
    : m_lampType(lampType), m_pictures(pictures) {
    SetElementRect(plat::Rect(0, 0, 35, 35));
    m_lampState = 0;
}

int CLampElement::PictureOf(int lampState) const {
    return lampState >= 0 && lampState <= 2 ? m_pictures[static_cast<std::size_t>(lampState)] : m_pictures[3];
}

void CLampElement::Paint(plat::Dc& dc) {
    m_drawRect = ClientRect();
    Draw(dc);
}

void CLampElement::Draw(plat::Dc& dc) {
    const int id = PictureOf(m_lampState);
    if (id == 0)
        return;
    const QImage& picture = Picture(id);
    if (picture.isNull())
        return;
    // The picture sits in the top-left corner, cut to the rectangle, never stretched.
    const int w = std::min(picture.width(), m_drawRect.Width());
    const int h = std::min(picture.height(), m_drawRect.Height());
    dc.TransparentBlt(m_drawRect.left, m_drawRect.top, w, h, picture, 0, 0, w, h, plat::RGB(0, 0, 0));
}

int CLampElement::EditProperties() {
    // Owned by the page's window: it opens on that window's screen, centred on it.
    CSetiKOProperities dlg(window());
    dlg.m_deviceId = m_deviceId;
    dlg.m_channel = m_channel;
    dlg.m_alarmType = m_alarmType;
    dlg.m_alarmSoundSeconds = m_alarmSoundSeconds;
    dlg.m_lampType = m_lampType;
    // Cancel and delete both return before anything is copied back, so the element keeps its old
    // settings.
    if (dlg.DoModal() != plat::IDOK)
        return ElementUnchanged;
    if (dlg.m_deleteRequested)
        return ElementDeleted;
    m_deviceId = dlg.m_deviceId;
    m_channel = dlg.m_channel;
    m_alarmType = dlg.m_alarmType;
    m_alarmSoundSeconds = dlg.m_alarmSoundSeconds;
    m_deviceName = dlg.m_deviceName;
    m_channelName = dlg.m_channelName;
    return ElementChanged;
}

void CLampElement::ApplyElementProperties(ElementPropertyStrings s) {
    // Pads a short list with empty strings, so the fixed positions up to 11 can be read.
    s.resize(12);
    ApplyIdentity(s, 3);
    m_brightColor = ParseColourText(s[7]);
    m_darkColor = ParseColourText(s[8]);
    m_alarmType = ElementInt(s[9]);
    m_alarmSoundSeconds = ElementInt(s[10]);
    m_listIndex = ElementInt(s[11]);
}
