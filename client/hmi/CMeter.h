// The meter (kind 10): a needle sweeping 270 degrees over a scale with the low, normal and high
// alarm zones, seven labels and thirty-one ticks.
#pragma once

#include "client/hmi/CDialElement.h"

#include <vector>

class CMeter : public CDialElement {
public:
    CMeter() : CDialElement(225, 315, 6, 5) {}
    const char* ClassName() const override { return "CMeter"; }
    void Draw(plat::Dc& dc) override;

    // The polygon through the outer ends of the ticks: the needle is cut there.
    std::vector<QPoint> m_needleClip;

private:
    void DrawScale(plat::Dc& dc, const DialLayout& d);
};
