// The half-disc pie (kind 4): the high, normal and low ranges as filled sectors under the
// needle.
#pragma once

#include "client/hmi/CHalfDiscElement.h"

class CPie : public CHalfDiscElement {
public:
    const char* ClassName() const override { return "CPie"; }

protected:
    void DrawRanges(plat::Dc& dc, double highAngle, double lowAngle) override;
    std::string TickText(double value) const override;
};
