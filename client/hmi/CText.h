// The text element (kind 1): a framed box with the newest reading of one pulse channel as
// text, "N.A." while there is none.
#pragma once

#include "client/hmi/CDrawElement.h"

class CText : public CDrawElement {
public:
    CText() = default;
    const char* ClassName() const override { return "CText"; }

    int EditProperties() override;
    void Draw(plat::Dc& dc) override;
    void UpdateFromChannel(int listIndex) override;
    void ApplyElementProperties(ElementPropertyStrings strings) override;

    plat::Rect m_clientRect;
    plat::Rect m_outerRect;
    plat::Rect m_innerRect;

protected:
    void Paint(plat::Dc& dc) override;
};
