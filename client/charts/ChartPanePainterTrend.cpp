// The trend styles: 101 dots and line, 102 bars, 103 area, and the statistics overlay.
#include "client/charts/ChartPanePainter.h"
#include "client/charts/ChartWindow.h"
#include "client/charts/PaneGeometry.h"
#include "client/records/FormatValue.h"
#include "client/records/TextNumbers.h"
#include "client/settings/Settings.h"

#include <algorithm>
#include <cstdlib>

using plat::RGB;

namespace {

// The colour lightened towards white by i / half; half 0 (a bar one pixel wide) keeps it.
plat::COLORREF Lighten(plat::COLORREF c, int i, int half) {
    if (half == 0)
        return c;
    // Each channel moves towards 255 in whole numbers: 55 with i 1 and half 4 gives 55 + 200 / 4 =
    // 105, and i equal to half gives white.
    auto up = [&](int v) { return v + (255 - v) * i / half; };
    return RGB(up(plat::GetRValue(c)), up(plat::GetGValue(c)), up(plat::GetBValue(c)));
}

} // namespace

// The order matters: the grid sets m_xStep, PositionPoints turns it into m_x and m_y, and
// DrawTrendPoints draws from those. The alarm lines follow the points so that bars and filled
// areas do not cover them.
void ChartPanePainter::DrawTrend() {
    DrawTrendGrid();
    PositionPoints();
    DrawTrendPoints();
    DrawAlarmLines();
    DrawNewestValueBox();
}

void ChartPanePainter::DrawTrendGrid() {
    const plat::Rect plot = m_pane.m_plotRect;
    // The cast keeps the fraction: 500 pixels for 140 points step by about 3.57, where a whole 3
    // would leave 80 pixels unused.
    m_pane.m_xStep = plot.Width() / static_cast<double>(m_pane.m_capacity);
    m_pane.m_yStep = plot.Height() / static_cast<double>(m_pane.m_gridCount);
    const double xStep = m_pane.m_xStep, yStep = m_pane.m_yStep;
    UsePen(plat::PS_SOLID, 1, m_pane.m_plotFrame);
    UseHollowBrush();
    m_dc.Rectangle(plot);
    UsePen(plat::PS_DOT, 1, RGB(80, 80, 80));
    // The lines stay strictly inside the frame: capacity 140 gives k from 1 to 6. Points are
    // counted from the right edge, yet every 20th one meets a line because the capacities from
    // CapacityForPageStyle are multiples of 20.
    for (int k = 1; 20 * k < m_pane.m_capacity; ++k) {
        const int x = TruncPixel(plot.left + 20 * k * xStep);
        m_dc.MoveTo(x, plot.top);
        m_dc.LineTo(x, plot.bottom);
    }
    for (int k = 1; k < m_pane.m_gridCount; ++k) {
        const int y = TruncPixel(plot.bottom - k * yStep);
        m_dc.MoveTo(plot.left, y);
        m_dc.LineTo(plot.right, y);
    }
    m_dc.SelectFont(m_f2);
    m_dc.SetTextColor(m_pane.m_titleText);
    const int grid = m_pane.m_gridCount;
    // Where a limit's label falls on an axis label, the limit's label is the one drawn.
    const int limitTops[] = {TrendLimitY(plot, m_s.m_lowLimit, m_min, m_max),
                             TrendLimitY(plot, m_s.m_highLimit, m_min, m_max)};
    for (const AxisLabel& label : TrendAxisLabels(plot, grid, limitTops, m_dc.GetTextExtent("0").height()))
        Text(10, label.top, FormatValue(m_min + label.k * (m_max - m_min) / grid),
             plat::TA_LEFT | plat::TA_TOP);
}

void ChartPanePainter::PositionPoints() {
    TimeDataList& points = m_pane.m_points;
    // After a layout change the list may hold more than the pane shows: the oldest go.
    while (static_cast<int>(points.size()) > m_pane.m_capacity)
        points.pop_back();
    const plat::Rect plot = m_pane.m_plotRect;
    const double range = m_max - m_min;
    int i = 0;
    for (TimeData& p : points) {
        // A point without a value gets no new position but still advances i, so a gap in the
        // readings keeps its width on the time axis.
        if (!p.m_value.empty()) {
            double v = TextToDouble(p.m_value) - m_min;
            p.m_outOfRange = 0;
            // Both ends count as out of range: with a range of 0 to 120, a reading of exactly 0 or
            // 120 is flagged and clamped just as 130 is.
            if (v <= 0) {
                v = 0;
                p.m_outOfRange = 1;
            } else if (v >= range) {
                v = range;
                p.m_outOfRange = 1;
            }
            p.m_x = TruncPixel(plot.right - i * m_pane.m_xStep);
            // Pixels grow downwards, so the height is taken off the bottom: reading 30 in a range
            // of 120 on a plot 240 high lands 60 above it.
            p.m_y = TruncPixel(plot.bottom - v * plot.Height() / range);
        }
        ++i;
    }
    // GetTipText searches this copy, so tips keep matching the last positioned points even after a
    // scroll has refilled m_points.
    m_pane.m_positioned = points;
}

void ChartPanePainter::DrawTrendPoints() {
    const int style = m_s.m_chartStyle;
    const plat::Rect plot = m_pane.m_plotRect;
    // The wider step is stored in the pane because GetTipText sizes its hit boxes from it. The
    // points keep the positions worked out with the narrower step, and the next DrawTrendGrid
    // computes m_xStep afresh.
    if (style == 102 && m_pane.m_xStep < 3)
        m_pane.m_xStep = 3;
    const double step = m_pane.m_xStep;
    const TimeData* previous = nullptr; // the newer point drawn last
    int i = 0;
    for (const TimeData& p : m_pane.m_points) {
        if (i % 20 == 0) {
            m_dc.SelectFont(i == 0 ? m_f2 : m_f3);
            m_dc.SetTextColor(m_pane.m_titleText);
            Text(p.m_x, plot.bottom + 5, g_Settings.RunMode == 1 ? p.m_time : TextSlice(p.m_time, 11, 8),
                 plat::TA_RIGHT | plat::TA_TOP);
        }
        ++i;
        // Leaving before previous is updated makes the line or area bridge the gap, joining the
        // readings on either side of it.
        if (p.m_value.empty())
            continue;
        const plat::COLORREF colour = ColourOf(TextToDouble(p.m_value));
        const bool out = p.m_outOfRange != 0;
        if (style == 101) {
            UsePen(out ? plat::PS_DASH : plat::PS_SOLID, 1, colour);
            if (out)
                UseHollowBrush();
            else
                UseBrush(colour);
            m_dc.Ellipse(p.m_x - 2, p.m_y - 2, p.m_x + 2, p.m_y + 2);
            if (previous) {
                m_dc.MoveTo(p.m_x, p.m_y);
                m_dc.LineTo(previous->m_x, previous->m_y);
            }
        } else if (style == 102) {
            const int left = TruncPixel(p.m_x - step + 1.5);
            if (out) {
                // A reading at or below the minimum sits on the bottom edge and would have no
                // height, so it gets a stub of 5 pixels; one at or above the maximum fills the
                // plot.
                const int top = TextToDouble(p.m_value) >= m_max ? plot.top : plot.bottom - 5;
                UsePen(plat::PS_DASH, 1, colour);
                UseHollowBrush();
                m_dc.Rectangle(std::min(left, p.m_x), top, std::max(left, p.m_x), plot.bottom);
            } else {
                // Lines are drawn in pairs from both edges inwards: with left 96 and m_x 100, half
                // is 2, so 96 and 100 take the full colour, 97 and 99 are halfway to white and 98
                // is white.
                const int half = std::abs(p.m_x - left) / 2;
                for (int k = 0; k <= half; ++k) {
                    UsePen(plat::PS_SOLID, 1, Lighten(colour, k, half));
                    m_dc.MoveTo(left + k, p.m_y);
                    m_dc.LineTo(left + k, plot.bottom);
                    m_dc.MoveTo(p.m_x - k, p.m_y);
                    m_dc.LineTo(p.m_x - k, plot.bottom);
                }
            }
        } else {
            UsePen(out ? plat::PS_DASH : plat::PS_SOLID, 1, colour);
            // The first point drawn has no newer neighbour to span a shape with, so it is only a
            // vertical line; each later one fills the strip up to previous.
            if (!previous) {
                m_dc.MoveTo(p.m_x, p.m_y);
                m_dc.LineTo(p.m_x, plot.bottom);
            } else {
                UseBrush(colour);
                m_dc.Polygon({QPoint(p.m_x, p.m_y), QPoint(previous->m_x, previous->m_y),
                              QPoint(previous->m_x, plot.bottom), QPoint(p.m_x, plot.bottom)});
            }
        }
        previous = &p;
    }
}

void ChartPanePainter::DrawAlarmLines() {
    const plat::Rect plot = m_pane.m_plotRect;
    m_dc.SelectFont(m_f2);
    const std::pair<double, plat::COLORREF> limits[] = {{m_s.m_lowLimit, m_s.m_lowAlarmColour},
                                                        {m_s.m_highLimit, m_s.m_highAlarmColour}};
    for (const auto& [limit, colour] : limits) {
        const int y = TrendLimitY(plot, limit, m_min, m_max);
        m_dc.SetTextColor(colour);
        Text(10, y, FormatValue(limit), plat::TA_LEFT | plat::TA_TOP);
        UsePen(plat::PS_SOLID, 2, colour);
        m_dc.MoveTo(plot.left, y);
        m_dc.LineTo(plot.right, y);
    }
}

void ChartPanePainter::DrawStatistics() {
    const TimeDataList& points = m_pane.m_points;
    if (points.empty())
        return; // no average of nothing
    double sum = 0, high = 0, low = 0;
    bool first = true;
    for (const TimeData& p : points) {
        const double v = TextToDouble(p.m_value);
        // The first point seeds both extremes; starting from 0 would report a maximum of 0 for
        // readings that are all negative.
        high = first ? v : std::max(high, v);
        low = first ? v : std::min(low, v);
        first = false;
        sum += v;
    }
    m_pane.m_statMax = high;
    m_pane.m_statMin = low;
    m_pane.m_statAverage = sum / static_cast<double>(points.size());
    const plat::Rect plot = m_pane.m_plotRect;
    const int adjust = m_pane.m_fontAdjust1;
    m_dc.SelectFont(m_f2);
    m_dc.SetTextColor(m_pane.m_titleText);
    Text(plot.left + 15, plot.top + 20, "Max. Value: " + FormatValue(high), plat::TA_LEFT | plat::TA_TOP);
    // Rows are 14 pixels apart plus the font adjustment, which adds up row by row: with 6 they
    // start at 20, 40 and 60 below the plot's top.
    Text(plot.left + 15, plot.top + 34 + adjust, "Min. Value: " + FormatValue(low),
         plat::TA_LEFT | plat::TA_TOP);
    Text(plot.left + 15, plot.top + 48 + 2 * adjust, "Average. Value: " + FormatValue(m_pane.m_statAverage),
         plat::TA_LEFT | plat::TA_TOP);
}
