// What the three bar gauges share (CTemperature, CGraduate, CGraduateEx): the bar layout made
// at every paint, a history list shortened by one point per refresh down to two, and the
// pointer position of a reading on the scale.
#pragma once

#include "client/hmi/CAnalogElement.h"
#include "client/hmi/ElementGeometry.h"
#include "client/records/TextTriple.h"
#include "client/settings/TextPair.h"

class CBarGauge : public CAnalogElement {
public:
    CBarGauge();

    void UpdateFromChannel(int listIndex) override;

    plat::Rect m_clientRect;
    BarLayout m_bar{};
    int m_topInset = 5;
    int m_bottomInset = 15;
    plat::COLORREF m_frameColor = plat::RGB(50, 50, 50);

protected:
    void Paint(plat::Dc& dc) override;
    // Where the pointer of the newest reading stands and whether it is drawn hollow (outside
    // the scale or "data error"); false when there is no reading.
    bool PointerPosition(double& position, bool& hollow) const;
    // The scale labels from the minimum up: `steps` + 1 values, FormatValue of each.
    std::string ScaleLabel(int i, int steps) const;

private:
    // Carried by these gauges; the pair's construction resets the trend chart's grouping.
    TextPair m_pair;
    TextTriple m_triple;
};
