// The rainbow fan (kind 3): the high, normal and low ranges as a coloured band along the rim
// under the needle.
#pragma once

#include "client/hmi/CHalfDiscElement.h"

class CRainbowFan : public CHalfDiscElement {
public:
    const char* ClassName() const override { return "CRainbowFan"; }

protected:
    void DrawRanges(plat::Dc& dc, double highAngle, double lowAngle) override;
    std::string TickText(double value) const override;
    bool DropsSmallScale() const override { return true; }
    bool EndsTransparent() const override { return false; }
};
