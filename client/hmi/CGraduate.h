// The banded scale (kind 12): a bar in the high, normal and low alarm colours, a scale of seven
// labels, a rail beside it and a marker at the newest reading.
#pragma once

#include "client/hmi/CBarGauge.h"

class CGraduate : public CBarGauge {
public:
    const char* ClassName() const override { return "CGraduate"; }
    void Draw(plat::Dc& dc) override;
};
