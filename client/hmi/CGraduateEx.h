// The rounded tube (kind 14): a grey tube with a light channel, a scale of six labels and a
// level bar in the alarm colour of the newest reading.
#pragma once

#include "client/hmi/CBarGauge.h"

class CGraduateEx : public CBarGauge {
public:
    const char* ClassName() const override { return "CGraduateEx"; }
    void Draw(plat::Dc& dc) override;

    plat::Rect m_plateRect;
    plat::Rect m_channelRect;
};
