// The drawn thermometer (kind 13): a tube with a bulb, a scale of twenty steps, a mercury
// column in the alarm colour of the newest reading and a box with the reading beside it.
#pragma once

#include "client/hmi/CAnalogElement.h"
#include "client/hmi/ElementGeometry.h"

#include <mutex>

class CTemperatureEx : public CAnalogElement {
public:
    const char* ClassName() const override { return "CTemperatureEx"; }
    void UpdateFromChannel(int listIndex) override;
    // The display names are not shown, so they are not kept.
    void SetDisplayNames(const std::string&, const std::string&) override {}

    double m_value = 0.0;
    plat::COLORREF m_mercuryColor = plat::RGB(255, 255, 0);
    int m_majorTicks = 5;
    int m_minorSteps = 5;

protected:
    // Draws in the paint handler itself, step by step under the element's drawing lock.
    void Paint(plat::Dc& dc) override;

private:
    void DrawOutline(plat::Dc& dc, const ThermometerLayout& t);
    void DrawScale(plat::Dc& dc, const ThermometerLayout& t, int width);
    void DrawLevel(plat::Dc& dc, const ThermometerLayout& t);
    void DrawValueBox(plat::Dc& dc, const ThermometerLayout& t);

    // Each drawing step holds it; the value box's step enters again through the level's.
    std::recursive_mutex m_drawLock;
};
