// The area chart (kind 7): the newest 39 readings as a filled area, each slice in the alarm
// colour of its older point.
#pragma once

#include "client/hmi/CChartElement.h"

class CArea : public CChartElement {
public:
    const char* ClassName() const override { return "CArea"; }

protected:
    std::size_t PointCapacity() const override { return 39; }
    void DrawSeries(plat::Dc& dc) override;
    const char* TipTimeWord() const override { return "Upload"; }
};
