// What the three chart elements share (CArea, CBarchart, CCurve): a plot of the newest readings
// of one analog channel, newest at the right edge, with a value scale, a grid, time labels, the
// two alarm limit lines, the newest value and a tooltip for each point shown.
#pragma once

#include "client/hmi/CAnalogElement.h"
#include "client/hmi/ElementGeometry.h"

class CChartElement : public CAnalogElement {
public:
    void Draw(plat::Dc& dc) override;
    // Copies the newest points of the history list (newest first); the list is only read.
    void UpdateFromChannel(int listIndex) override;
    std::string GetTipText(int x, int y) override;

    // The points of the last paint with their positions and clip flags, newest first.
    LiveDataList m_plottedPoints;
    plat::Rect m_clientRect;
    plat::Rect m_drawRect;
    ChartPlot m_plot{};
    int m_valueFontDelta = 0;
    int m_axisFontDelta = 0;
    plat::Font m_valueFont;
    plat::Font m_axisFont;

protected:
    // How many points the element shows at the most.
    virtual std::size_t PointCapacity() const = 0;
    // Fills the background while an alarm stands.
    virtual void DrawAlarmBack(plat::Dc& dc);
    // Draws the scaled points (newest first); the time labels are drawn by the caller.
    virtual void DrawSeries(plat::Dc& dc) = 0;
    // Does a point drawn at `at` lie under (x, y)?
    virtual bool Hits(const QPoint& at, int x, int y) const;
    // "Upload" or "Current": the word before "Date" and "Time" in the tooltip.
    virtual const char* TipTimeWord() const { return "Current"; }

    void Paint(plat::Dc& dc) override;
    // The colour of a point: high alarm, low alarm (also "data error") or normal.
    plat::COLORREF PointColour(const LIVEDATA& point) const;
    // A solid or (for a clipped point) dashed pen of width 1 in the colour.
    static plat::Pen PointPen(const LIVEDATA& point, plat::COLORREF colour);

private:
    void DrawAxes(plat::Dc& dc);
    void ScalePoints();
    void DrawTimeLabels(plat::Dc& dc);
    void DrawAlarmLines(plat::Dc& dc);
    void DrawValueLabel(plat::Dc& dc);
};
