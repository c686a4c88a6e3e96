// One split-screen chart pane of the live or the history view. Not a window of its own: the
// view gives it a rectangle of its client area, has it lay itself out, fills its points from
// the global pane lists and lets PaintChartWindow draw it into the view's device context.
#pragma once

#include "client/charts/ChartPaneSetting.h"
#include "client/records/PointLists.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Rect.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <mutex>
#include <string>

struct ChartSlot;

// What the gauge styles compute while they draw, kept with the pane.
struct GaugeGeometry {
    QPoint m_dialCentre;
    int m_dialRadius = 0;
    int m_hubRadius = 0;
    QPoint m_scaleStart;
    QPoint m_scaleEnd;
    QPoint m_polarCentre;
    int m_ringRadius[4] = {0, 0, 0, 0};
    plat::Rect m_tube; // thermometer tube
    QPoint m_bulbCentre;
    int m_bulbRadius = 0;
    int m_scaleTop = 0;
    int m_scaleBottom = 0;
    plat::Rect m_outerTube; // style 107
    plat::Rect m_innerTube;
    plat::Rect m_bar; // style 115
    QPoint m_halfDialCentre;
    int m_halfDialRadius = 0;
    double m_thermometerValue = 0;
};

class ChartWindow {
public:
    ChartWindow();
    ~ChartWindow();
    ChartWindow(const ChartWindow&) = delete;
    ChartWindow& operator=(const ChartWindow&) = delete;

    // Place the pane (pane 0-8) in the owner's rectangle and size its fonts, capacity and grid.
    void LayoutLive(int pane, int left, int top, int right, int bottom);
    void LayoutHistory(int pane, int left, int top, int right, int bottom);
    // Reload the shown points, newest first, from the pane's global list.
    void LoadLivePoints(int pane);
    void LoadHistoryPoints(int pane);
    // Move the shown window of points by half the horizontal drag (to the right: older points);
    // true when the shown list was refilled with a full window.
    bool ScrollLivePoints(int pane, int dragX);
    bool ScrollHistoryPoints(int pane, int dragX);
    // The tooltip of the drawn point under `point` (owner coordinates); empty when none.
    std::string GetTipText(const QPoint& point) const;
    // A vertical gradient into the pane's bitmap (the caller paints it).
    void FillGradientRect(plat::Dc& dc, plat::COLORREF top, plat::COLORREF bottom, const plat::Rect& rect);

    int Width() const { return m_paneRect.Width(); }
    int Height() const { return m_paneRect.Height(); }

    // The screen size that picks the gauge scale factors; the primary screen unless a test set
    // one (an empty size restores the screen).
    static QSize ScreenSize();
    static void SetScreenSizeForTest(const QSize& size);

    // Held by the thermometer style while it draws.
    std::mutex m_lock;
    QImage m_bitmap; // the off-screen surface, replaced on each paint

    plat::Rect m_paneRect; // in the owner's client coordinates
    // In pane coordinates.
    plat::Rect m_wholeRect;
    plat::Rect m_cornerRect;
    plat::Rect m_gaugeRect;
    plat::Rect m_plotRect;
    plat::Rect m_marginBand;
    plat::Rect m_innerBand;

    plat::COLORREF m_valueBoxBack;
    plat::COLORREF m_panelFill; // set by the owning view before each paint (alarm: dark red)
    plat::COLORREF m_panelBorder;
    plat::COLORREF m_plotFrame;
    plat::COLORREF m_titleText;
    plat::COLORREF m_thermometerValueColour;
    plat::COLORREF m_thermometerText;
    plat::COLORREF m_thermometerTube;
    plat::COLORREF m_needleFill;
    plat::COLORREF m_needleEdge1;
    plat::COLORREF m_needleEdge2;

    int m_captionBand = 40;
    int m_valueBoxTop = 30;
    int m_valueBoxRight = 10;
    int m_leftMargin = 62;
    int m_rightMargin = 10;
    int m_topMargin = 30;
    int m_bottomMargin = 30;
    int m_gaugeTopMargin = 30;
    int m_gaugeBottomMargin = 30;

    int m_capacity = 140;
    int m_gridCount = 20;
    int m_heightUnit = 0; // height / 40
    int m_widthUnit = 0;  // width / 20
    int m_scrollOffset = 0;
    int m_fontAdjust1 = 0;
    int m_fontAdjust2 = 0;
    double m_scaleFactor1 = 2.4;
    double m_scaleFactor2 = 5.2;
    double m_xStep = 0;
    double m_yStep = 0;

    int m_thermometerMajor = 5;
    int m_thermometerMinor = 5;
    int m_dialStartAngle = 225;
    int m_dialEndAngle = 315;
    int m_dialMajor = 6;
    int m_dialMinor = 5;

    ChartPaneSetting m_setting;
    GaugeGeometry m_geometry;

    double m_statMax = 0;
    double m_statMin = 0;
    double m_statAverage = 0;

    TimeDataList m_points;     // loaded, newest first
    TimeDataList m_positioned; // as last drawn, newest first, with pixel positions
    std::uint8_t m_showStatistics = 0;

private:
    void Layout(int pane, int left, int top, int right, int bottom, const std::string& pageStyle,
                bool zoomed);
    void SetFontSizes(bool onePane);
    // slot: the live pane's settings, whose cofactor the shown values take; null for history.
    void FillFrom(const TimeDataList& list, const ChartSlot* slot);
    bool Scroll(const TimeDataList& list, int dragX, const ChartSlot* slot);
};

// Capacity and grid count of a page style: "1" (or a zoomed pane) 140 and 20, "2" 100 and 15,
// "3" 60 and 10; false for any other text.
bool CapacityForPageStyle(const std::string& pageStyle, bool zoomed, int& capacity, int& gridCount);
// The two font-size adjustments of a pane area; false for an area of 5000 or less, which keeps
// the previous ones.
bool PaneFontAdjustments(int area, int& first, int& second);
