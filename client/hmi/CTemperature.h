// The tube gauge (kind 8): a tube filled with a colour scale from the low to the high alarm
// colour, a scale of seven labels, flags at the two alarm limits and a pointer at the newest
// reading.
#pragma once

#include "client/hmi/CBarGauge.h"

class CTemperature : public CBarGauge {
public:
    const char* ClassName() const override { return "CTemperature"; }
    void Draw(plat::Dc& dc) override;

private:
    // A flag pointing at the tube from the right, `length` long.
    void DrawFlag(plat::Dc& dc, int y, double length, const plat::Brush& brush) const;
};
