// One paint of a chart pane into its off-screen bitmap: the panel and titles, then the parts of
// the pane's style. Holds the paint's fonts, which live only for the paint.
#pragma once

#include "client/charts/ChartPaneSetting.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Font.h"

#include <string>

class ChartWindow;
struct TimeData;

class ChartPanePainter {
public:
    ChartPanePainter(ChartWindow& pane, plat::Dc& dc);
    void Paint();

private:
    // Shared parts.
    void DrawPanel();
    void DrawTitles();
    void DrawValueBox(const std::string& text);
    void DrawNewestValueBox();
    void DrawTimeCaption(int x, int y, const TimeData& newest);
    void DrawLimitLegend(bool withLow);
    void DrawFlatRange();
    void Text(int x, int y, const std::string& text, unsigned align);

    // Trend styles 101-103.
    void DrawTrend();
    void DrawTrendGrid();
    void PositionPoints();
    void DrawTrendPoints();
    void DrawAlarmLines();
    void DrawStatistics();

    // Gauge styles.
    void DrawHalfDial();
    void DrawGradientBar();
    void DrawTube();
    void DrawThermometer();
    void DrawPolar();
    void DrawDial();
    void DrawZonedBar();
    // The seven labels and lines of a bar's scale.
    void DrawBarScale(const plat::Rect& bar);
    // The caption and value box of a bar style's newest point; true with the value clamped to
    // the range and the pen and brush chosen when a pointer is to be drawn. The pointer is
    // filled with `fill`, or with the value's colour, and hollow when the value was clamped.
    static constexpr plat::COLORREF ValueColourFill = 0xFFFFFFFF;
    bool BarPointerValue(double& value, plat::COLORREF fill = ValueColourFill);

    plat::COLORREF ColourOf(double value) const;
    const TimeData* Newest() const;
    void UsePen(int style, int width, plat::COLORREF colour);
    void UseBrush(plat::COLORREF colour);
    void UseHollowBrush();

    ChartWindow& m_pane;
    plat::Dc& m_dc;
    ChartPaneSetting& m_s;
    int m_w;
    int m_h;
    double m_min;
    double m_max;
    plat::Font m_f1; // limit legend, gauge time captions
    plat::Font m_f2; // titles, labels, messages
    plat::Font m_f3; // further time labels of a trend
    plat::Font m_f4; // value box
};
