// The trend chart of the chart-graphics display mode, in the live view and the history view:
// per profile a block of settings and the samples or points it shows, up to eight lines in one
// of two groupings. Same ID: the lines are channels of one logger and the chart shows the
// newest samples of the profile's sample list, one step per sample. Same channel: each line is
// one logger's channel with points of its own, shown inside a time window that ends at the
// newest point. Paints itself off screen and copies the picture in one block.
#pragma once

#include "client/records/ChartSeries.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Rect.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <string>

// Settings and window of one profile's chart.
struct ChartProfileBlock {
    ChartProfileBlock();

    std::int32_t m_grouping = 0;  // 0 same ID, otherwise same channel
    std::int32_t m_drawStyle = 0; // 0 line, 1 bar, 2 smooth curve
    std::int32_t m_view = 0;
    std::int32_t m_interval = 20;  // seconds per step of the same-channel time axis
    std::string m_windowStartText; // "%Y-%m-%d %H:%M:%S"
    std::string m_latestTimeText;  // yyyy-mm-dd hh:mm:ss
    double m_maximum = 0;
    double m_minimum = 0;
    std::int64_t m_windowStart = 0; // seconds since 1970, 64 bits so that times past 2038 hold
    std::int64_t m_latestTime = 0;
    std::string m_title;                  // same ID: the device ID; same channel: the channel code
    std::array<std::string, 8> m_lineIds; // same ID: channel codes; same channel: device IDs
    plat::COLORREF m_systemColour;        // axes and same-ID labels
    std::array<plat::COLORREF, 8> m_lineColours;
    std::map<std::string, plat::COLORREF> m_colourMap; // the live view's channel list
};

class CDrawChartEx : public QWidget {
    Q_OBJECT
public:
    static constexpr int LineSamples = 80; // samples shown by the line and curve styles
    static constexpr int BarSamples = 8;
    static constexpr int PlotLeft = 50;
    static constexpr int PlotRight = 10;
    static constexpr int PlotTop = 20;
    static constexpr int PlotBottom = 30;

    explicit CDrawChartEx(QWidget* parent = nullptr);
    ~CDrawChartEx() override;

    void SetTitle(int profile, const std::string& text);
    void SetItemText(int profile, int line, const std::string& text);
    // The colour map of the current live profile; an id not yet stored is added as black.
    void SetChannelColor(const std::string& lineId, plat::COLORREF colour);
    plat::COLORREF GetChannelColor(const std::string& lineId);
    // The current live profile back to white axes, no title, no lines, the default colours.
    void ResetCurrentProfile();
    // The number of lines drawn: the non-empty line ids of the current profile.
    void CountSeries();
    void ComputeXScale(int width);

    // Same ID: the newest samples of the profile's list that the draw style shows; while the
    // live view drags the profile's chart, the window stays on the samples it shows.
    void LoadLiveSeries(int profile);
    void LoadHistorySeries(int profile);
    // Same ID: shift the shown samples by half the drag (to the right: older); true when a full
    // window was loaded. An odd pixel is kept for the next move, so slow drags scroll too.
    bool ScrollLiveSeries(int dragX);
    bool ScrollHistorySeries(int dragX);
    // A new drag starts without the odd pixel of the last one.
    void BeginDrag();

    // Same channel, current profile: the time window and value range, then the shown points.
    void FindLatestTime();
    void FindLatestHistoryTime();
    void SetWindowStart();
    void SetWindowStartByWidth();
    void ComputeValueRange();
    void ComputeHistoryValueRange();
    void LoadChannelSeries();
    void LoadHistoryChannelSeries();
    // Where a time lies in the window, 0 at its start and 1 at the latest time.
    double TimeToFraction(const std::string& timeText) const;

    // The tooltip of the first drawn reading under (x, y) in client coordinates; empty if none.
    std::string GetTipText(int x, int y) const;
    // Paints the current profile into `target` at (0, 0) for a client area of w x h.
    void PaintTo(plat::Dc& target, int width, int height);

    ChartProfileBlock& Block(int profile);
    const ChartProfileBlock& Block(int profile) const;

    std::array<ChartProfileBlock, ChartProfileCount> m_profiles;
    int m_currentProfile = 0;
    // Per profile: the live view's drag state, the history view's enlarged state.
    std::array<std::uint8_t, ChartProfileCount> m_profileFlags{};
    // Per profile: 1 while the chart takes the live view's whole chart area, the legend hidden.
    std::array<std::uint8_t, ChartProfileCount> m_fillsPage{};
    int m_lineCount = 2;
    // Per profile: index of the first shown sample in its live or history series.
    std::array<int, ChartProfileCount> m_liveOffsets{};
    std::array<int, ChartProfileCount> m_historyOffsets{};
    // Shown samples per profile: line and curve styles, bar style.
    std::array<TimeDataExList, ChartProfileCount> m_lineSamples;
    std::array<TimeDataExList, ChartProfileCount> m_barSamples;
    // Shown points of the current profile's lines (same channel).
    std::array<LiveDataList, ChartLineCount> m_shownPoints;

    // Recomputed at each paint.
    double m_xStep = 0;
    double m_yStep = 0;
    double m_groupWidth = 0;
    double m_barWidth = 0;
    double m_xScale = 0;
    plat::Rect m_drawRect; // (0, 0, w, h), empty for a chart of 5000 square pixels or less

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadSeries(const TimeDataExList& series, int profile, int& offset, bool keepWindow);
    bool ScrollSeries(const TimeDataExList& series, int profile, int dragX, int& offset, int& rest);
    void FindLatest(const std::array<LiveDataList, ChartLineCount>& lists, bool longerThan8);
    void ComputeRange(const std::array<LiveDataList, ChartLineCount>& lists);
    void LoadChannel(const std::array<LiveDataList, ChartLineCount>& lists, bool includeStart);
    TimeDataExList& ShownSamples(int profile);
    const TimeDataExList& ShownSamples(int profile) const;

    // Painting.
    void PaintChart(plat::Dc& dc, int width, int height);
    void DrawAxes(plat::Dc& dc);
    void DrawValueLabels(plat::Dc& dc, plat::COLORREF colour);
    void LayOutSamples(TimeDataExList& samples, bool bars);
    void DrawSampleLines(plat::Dc& dc, const TimeDataExList& samples);
    void DrawSampleCurves(plat::Dc& dc, const TimeDataExList& samples);
    void DrawSampleBars(plat::Dc& dc, const TimeDataExList& samples);
    void DrawSampleTimeLabels(plat::Dc& dc, const TimeDataExList& samples, bool bars);
    void LayOutPoints();
    void LayOutSlots();
    void DrawPointLines(plat::Dc& dc);
    void DrawPointCurves(plat::Dc& dc);
    void DrawPointBars(plat::Dc& dc);
    void DrawShadedBar(plat::Dc& dc, int x0, int x1, int y, plat::COLORREF colour);
    // The height of a reading above the plot's bottom, clamped to the range.
    int ReadingHeight(double value, std::uint8_t& clipped) const;

    // The odd pixel of the last drag step, live and history.
    int m_liveDragRest = 0;
    int m_historyDragRest = 0;
    plat::Rect m_plot;
    plat::Font m_font;
    int m_fontHeight = 0;
    QImage m_bitmap;
};

// Seconds since 1970 of a local time text yyyy-mm-dd hh:mm:ss (daylight saving as the system
// decides it), in 64 bits.
std::int64_t TimeTextToSeconds(const std::string& text);
// "%Y-%m-%d %H:%M:%S" of seconds since 1970 in local time.
std::string SecondsToTimeText(std::int64_t seconds);
// The label font height of a chart's client area; false for 5000 or less (the previous stays).
bool ChartFontHeight(int area, int& height);
// Invalidates the whole client area, so the next paint redraws it.
void InvalidateWindow(QWidget* window);
