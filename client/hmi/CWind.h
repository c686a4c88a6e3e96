// The wind element (kind 9): a compass rose of four rings and a cross with a narrow sector
// pointing where the newest reading's wind comes from, as long as its speed, in the high alarm
// colour from the speed alarm limit on. It shows two analog channels: the speed (m_channel)
// and the direction (m_channelEx), read from one point of its history list.
#pragma once

#include "client/hmi/CDrawElement.h"
#include "client/hmi/ElementGeometry.h"
#include "client/records/PointLists.h"

class CWind : public CDrawElement {
public:
    CWind();
    const char* ClassName() const override { return "CWind"; }

    int EditProperties() override;
    void Draw(plat::Dc& dc) override;
    void UpdateFromChannel(int listIndex) override;
    void ApplyElementProperties(ElementPropertyStrings strings) override;
    // The rose shows no names.
    void SetDisplayNames(const std::string&, const std::string&) override {}

    int m_historyIndex = 0;
    LiveDataList m_points;
    plat::Rect m_clientRect;
    WindRose m_rose{};
    double m_direction = 0.0;
    double m_speed = 0.0;

protected:
    void Paint(plat::Dc& dc) override;

private:
    void DrawSector(plat::Dc& dc);
};
