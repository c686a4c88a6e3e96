// What the two circular dials share (CMeter, CWindDirection): the newest reading alone, a white
// face in a shaded bezel, scale labels in a font sized by the radius, a needle and a shaded hub.
#pragma once

#include "client/hmi/CAnalogElement.h"
#include "client/hmi/ElementGeometry.h"

#include <array>

class CDialElement : public CAnalogElement {
public:
    CDialElement(int startAngle, int endAngle, int majorDivisions, int minorDivisions);

    void UpdateFromChannel(int listIndex) override { TakeNewestPoint(listIndex); }
    // The dials show no names.
    void SetDisplayNames(const std::string&, const std::string&) override {}

    plat::Rect m_clientRect;
    plat::COLORREF m_needleColor = plat::RGB(62, 62, 62);
    double m_value = 0.0;
    int m_startAngle;
    int m_endAngle;
    int m_majorDivisions;
    int m_minorDivisions;
    plat::Font m_labelFont;

protected:
    void Paint(plat::Dc& dc) override;
    // The bezel: rings of radius r from wide and dark to narrow and light; whole circles, or
    // the arc from the end to the start angle.
    void DrawBezel(plat::Dc& dc, const DialLayout& d, bool wholeCircle) const;
    void DrawHub(plat::Dc& dc, const DialLayout& d) const;
    // Fills the needle, then strokes its two long edges, the one over the wide side 2 pixels.
    void DrawNeedle(plat::Dc& dc, const std::array<QPoint, 4>& needle, bool wideFirst) const;
    void MakeLabelFont(plat::Dc& dc, const DialLayout& d);
};
