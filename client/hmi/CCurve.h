// The curve chart (kind 6): the newest 40 readings as circular markers joined by lines; a
// reading outside the scale as a dashed ring.
#pragma once

#include "client/hmi/CChartElement.h"

class CCurve : public CChartElement {
public:
    const char* ClassName() const override { return "CCurve"; }

protected:
    std::size_t PointCapacity() const override { return 40; }
    void DrawAlarmBack(plat::Dc& dc) override;
    void DrawSeries(plat::Dc& dc) override;
};
