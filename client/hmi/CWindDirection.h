// The compass (kind 11): a needle pointing at the newest reading taken as a bearing in degrees,
// over a dial with the four compass letters.
#pragma once

#include "client/hmi/CDialElement.h"

class CWindDirection : public CDialElement {
public:
    CWindDirection() : CDialElement(90, 90, 4, 4) {}
    const char* ClassName() const override { return "CWindDirection"; }
    void Draw(plat::Dc& dc) override;
};
