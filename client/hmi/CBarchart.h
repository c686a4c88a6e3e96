// The bar chart (kind 5): the newest 39 readings as shaded bars, white down their middle; a
// reading outside the scale as a dashed outline.
#pragma once

#include "client/hmi/CChartElement.h"

class CBarchart : public CChartElement {
public:
    const char* ClassName() const override { return "CBarchart"; }

protected:
    std::size_t PointCapacity() const override { return 39; }
    void DrawSeries(plat::Dc& dc) override;
    // The bar's slot: from a slot's width left of the point down to the point's height.
    bool Hits(const QPoint& at, int x, int y) const override;
};
