// The trend chart's painting and tooltip: axes and grid, then the current profile laid out and
// drawn by its grouping and draw style.
#include "client/book/AddressBook.h"
#include "client/charts/CDrawChartEx.h"
#include "client/charts/CentreNames.h"
#include "client/charts/PaneGeometry.h"
#include "client/records/ClientGlobals.h"
#include "client/records/TextNumbers.h"
#include "client/settings/Settings.h"
#include "client/widgets/CreateCalibriFont.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <vector>

using plat::RGB;

namespace {

// Same-channel labels use this fixed white, while same-ID labels take the block's system colour.
constexpr plat::COLORREF White = RGB(255, 255, 255);
constexpr plat::COLORREF GridGrey = RGB(69, 69, 69);

// "%.3f" cut to five characters, in the C locale whatever the process's.
std::string Label(double value) {
    // The largest double has 309 digits before the point; with a sign, the point and three
    // decimals that makes 314 characters, so the buffer holds any finite value. The cut shortens
    // the decimals: 12.346 becomes 12.34 and -1.234 becomes -1.23.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr).substr(0, 5);
}

// Decides where dates and names come from. In this mode a reading's date is taken from m_date as
// dd-mm-yyyy and names from the address book; otherwise the date is cut from the stamp in m_time
// and names come from the centre lookups.
bool DirectMode() {
    return g_Settings.RunMode == 1;
}

// dd/mm/yyyy of a date dd-mm-yyyy, or of a time stamp yyyy-mm-dd hh:mm:ss.
std::string DateOfDate(const std::string& date) {
    return TextSlice(date, 0, 2) + "/" + TextSlice(date, 3, 2) + "/" + TextSlice(date, 6, 4);
}
std::string DateOfStamp(const std::string& stamp) {
    // Takes the parts by position: 2024-05-07 12:30:00 gives 07/05/2024.
    return TextSlice(stamp, 8, 2) + "/" + TextSlice(stamp, 5, 2) + "/" + TextSlice(stamp, 0, 4);
}
// A full stamp and a bare hh:mm:ss both give the time alone.
std::string LastEight(const std::string& text) {
    return text.size() > 8 ? text.substr(text.size() - 8) : text;
}

void Text(plat::Dc& dc, int x, int y, const std::string& text, unsigned align) {
    // Set on each call because left-aligned and right-aligned labels follow one another on the
    // same Dc.
    dc.SetTextAlign(align);
    dc.TextOut(x, y, text);
}

} // namespace

bool ChartFontHeight(int area, int& height) {
    static const AreaBand bands[] = {{10000, -4, 0},  {20000, -2, 0},  {40000, 0, 0},   {60000, 2, 0},
                                     {80000, 4, 0},   {120000, 6, 0},  {160000, 10, 0}, {200000, 12, 0},
                                     {300000, 14, 0}, {400000, 15, 0}, {500000, 16, 0}, {600000, 17, 0},
                                     {700000, 18, 0}};
    // Takes the second adjustment, which is 0 in each band here and plays no part in the chart's
    // font.
    int unused = 0;
    return AdjustmentsForArea(bands, 19, area, height, unused);
}

void CDrawChartEx::PaintTo(plat::Dc& target, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    // Made anew for each paint, so its size follows the control's.
    m_bitmap = plat::CreateCompatibleBitmap(width, height);
    {
        // The inner scope ends the drawing on the bitmap before BitBlt reads from it.
        plat::Dc dc(&m_bitmap);
        PaintChart(dc, width, height);
    }
    target.BitBlt(0, 0, width, height, m_bitmap, 0, 0);
}

// The order of steps matters. The plot and step sizes come first because everything after reads
// them; the value range must stand before the layout, since ReadingHeight scales by it; and the
// drawing methods use only the positions the layout has stored.
void CDrawChartEx::PaintChart(plat::Dc& dc, int width, int height) {
    int fontHeight = 0;
    // A chart too small for a font band is still painted, with the font height of an earlier
    // paint. Its empty rectangle makes GetTipText return nothing.
    if (ChartFontHeight(width * height, fontHeight)) {
        m_fontHeight = fontHeight;
        m_drawRect = plat::Rect(0, 0, width, height);
    } else {
        m_drawRect = plat::Rect();
    }
    CreateCalibriFont(m_font, m_fontHeight, 0, plat::FW_NORMAL);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SelectFont(m_font);
    // A client area of 860 by 450 leaves a plot from 50 to 850 across and 20 to 420 down, so 800
    // by 400 pixels. The sample step is then 10 pixels and the grid step 40.
    m_plot = plat::Rect(PlotLeft, PlotTop, width - PlotRight, height - PlotBottom);
    const double plotWidth = m_plot.Width(), plotHeight = m_plot.Height();
    m_xStep = plotWidth / LineSamples;
    m_yStep = plotHeight / 10;
    m_groupWidth = TruncPixel(plotWidth / 8);
    // An integer division, so bars are whole pixels wide: a group of 100 pixels with two lines
    // gives 100 / 3 = 33. The extra share becomes the gap between groups.
    m_barWidth = static_cast<int>(m_groupWidth) / (m_lineCount + 1);
    m_xScale = plotWidth / ((m_lineCount + 1) * 10.0);
    // Drawn before the data is looked at, so a chart without readings still shows its axes and
    // grid.
    DrawAxes(dc);

    ChartProfileBlock& block = Block(m_currentProfile);
    const std::size_t p = static_cast<std::size_t>(std::clamp(m_currentProfile, 0, ChartProfileCount - 1));
    if (block.m_grouping == 0) {
        const bool bars = block.m_drawStyle == 1;
        // An unknown style leaves only the axes and grid, and the font is released here as at the
        // normal end.
        if (block.m_drawStyle < 0 || block.m_drawStyle > 2) {
            m_font.Release();
            return;
        }
        TimeDataExList& samples = bars ? m_barSamples[p] : m_lineSamples[p];
        if (!samples.empty()) {
            // The range over the shown readings; it stays as it was when none has a value.
            bool any = false;
            double low = 0, high = 0;
            for (const TIMEDATAEX& s : samples)
                for (const std::string& value : s.m_values) {
                    if (value.empty())
                        continue;
                    const double v = TextToDouble(value);
                    low = any ? std::min(low, v) : v;
                    high = any ? std::max(high, v) : v;
                    any = true;
                }
            if (any) {
                // The same margin as in ComputeRange, but taken from the samples on show, so the
                // scale follows the window as it is dragged.
                const double r = (high - low) / 10;
                block.m_maximum = high + r;
                block.m_minimum = low - r;
            }
        }
        // A curve needs four samples. With fewer, the value and time labels are left out along
        // with it.
        const std::size_t needed = block.m_drawStyle == 2 ? 4 : 1;
        LayOutSamples(samples, bars);
        if (samples.size() >= needed) {
            DrawValueLabels(dc, block.m_systemColour);
            if (bars)
                DrawSampleBars(dc, samples);
            else if (block.m_drawStyle == 0)
                DrawSampleLines(dc, samples);
            else
                DrawSampleCurves(dc, samples);
            DrawSampleTimeLabels(dc, samples, bars);
        }
    } else {
        // Tested before the layout, because LayOutSlots can replace these lists with shorter ones.
        const bool anyPoints = std::any_of(m_shownPoints.begin(), m_shownPoints.end(),
                                           [](const LiveDataList& list) { return !list.empty(); });
        if (anyPoints && block.m_drawStyle >= 0 && block.m_drawStyle <= 2) {
            DrawValueLabels(dc, White);
            dc.SetTextColor(White);
            auto stamp = [](const std::string& t) { return DateOfStamp(t) + " " + LastEight(t); };
            Text(dc, m_plot.left, m_plot.bottom + 5, stamp(block.m_windowStartText),
                 plat::TA_LEFT | plat::TA_TOP);
            Text(dc, m_plot.right, m_plot.bottom + 5, stamp(block.m_latestTimeText),
                 plat::TA_RIGHT | plat::TA_TOP);
        }
        // Positions are worked out again at each paint because they depend on the plot's size. The
        // value range is not: it must already have been set by ComputeValueRange or
        // ComputeHistoryValueRange.
        if (block.m_drawStyle == 0) {
            LayOutPoints();
            DrawPointLines(dc);
        } else if (block.m_drawStyle == 1) {
            LayOutSlots();
            DrawPointBars(dc);
        } else if (block.m_drawStyle == 2) {
            LayOutPoints();
            DrawPointCurves(dc);
        }
    }
    m_font.Release();
}

void CDrawChartEx::DrawAxes(plat::Dc& dc) {
    const ChartProfileBlock& block = Block(m_currentProfile);
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 0, block.m_systemColour));
    dc.MoveTo(m_plot.left, m_plot.top);
    dc.LineTo(m_plot.left, m_plot.bottom);
    dc.MoveTo(m_plot.left, m_plot.bottom);
    dc.LineTo(m_plot.right, m_plot.bottom);
    dc.SelectPen(plat::Pen(plat::PS_DOT, 0, GridGrey));
    // Nine lines split the plot into ten equal parts, at the heights where DrawValueLabels puts
    // its values.
    for (int i = 1; i <= 9; ++i) {
        const int y = TruncPixel(m_plot.bottom - i * m_yStep);
        dc.MoveTo(m_plot.left, y);
        dc.LineTo(m_plot.right, y);
    }
    // The plot is 80 steps wide, so these lines stand 60, 40 and 20 steps from the right edge,
    // where the line and curve styles label every twentieth sample.
    for (int j = 20; j <= 60; j += 20) {
        const int x = TruncPixel(m_plot.left + j * m_xStep);
        dc.MoveTo(x, m_plot.top);
        dc.LineTo(x, m_plot.bottom);
    }
}

void CDrawChartEx::DrawValueLabels(plat::Dc& dc, plat::COLORREF colour) {
    const ChartProfileBlock& block = Block(m_currentProfile);
    dc.SetTextColor(colour);
    const double low = block.m_minimum, high = block.m_maximum;
    // Eleven values from the bottom to the top edge: a range of 9 to 21 gives 9.000, then 10.20
    // and so on up to 21.00. Each text starts 10 pixels above its grid line because TA_TOP hangs
    // it below the given y.
    if (high != low) {
        for (int i = 0; i <= 10; ++i)
            Text(dc, m_plot.left - 10, TruncPixel(m_plot.bottom - i * m_yStep - 10),
                 Label(low + (high - low) / 10 * i), plat::TA_RIGHT | plat::TA_TOP);
    } else {
        // Without a spread a single label stands at half height, where ReadingHeight puts the
        // readings of such a range.
        Text(dc, m_plot.left - 10, TruncPixel(m_plot.bottom - 5 * m_yStep - 10), Label(low),
             plat::TA_RIGHT | plat::TA_TOP);
    }
}

// Returns a client y, which grows downward, not a distance from the bottom. In a plot from 20 to
// 420 with a range of 9 to 21, a value of 15 lies 6 above the minimum, so 6 * 400 / 12 = 200
// pixels up, at y = 220.
int CDrawChartEx::ReadingHeight(double value, std::uint8_t& clipped) const {
    const ChartProfileBlock& block = Block(m_currentProfile);
    const double range = block.m_maximum - block.m_minimum;
    double d = value - block.m_minimum;
    clipped = 0;
    // A value exactly on a limit counts as clipped too, which the bar styles show as a dashed
    // outline.
    if (d <= 0) {
        d = 0;
        clipped = 1;
    }
    if (d >= range) {
        d = range;
        clipped = 1;
    }
    // A range of zero would divide by zero, so its readings go to the middle of the plot.
    const double height = range == 0 ? m_plot.Height() / 2.0 : d * m_plot.Height() / range;
    return TruncPixel(m_plot.bottom - height);
}

// Walks from the newest sample at the right edge to the oldest, writing each reading's position
// into the sample. Empty readings are skipped and keep old positions, so code that uses m_x or m_y
// must check the value first.
void CDrawChartEx::LayOutSamples(TimeDataExList& samples, bool bars) {
    const ChartProfileBlock& block = Block(m_currentProfile);
    int k = 0, c = 0;
    for (auto it = samples.rbegin(); it != samples.rend(); ++it, ++k) {
        TIMEDATAEX& s = *it;
        // One bar width is left free before each sample. With bars of 33 pixels, a right edge of
        // 850 and two readings per sample, the newest stand at 817 and 784 and the next sample
        // starts at 850 - 4 * 33 = 718. An empty reading takes no room.
        if (bars)
            ++c;
        for (std::size_t line = 0; line < ChartLineCount; ++line) {
            const std::string& value = s.m_values[line];
            if (value.empty())
                continue;
            // This text stands for a failed reading. Placing it at the minimum makes ReadingHeight
            // mark it as clipped.
            const double v = value == "data error" ? block.m_minimum : TextToDouble(value);
            s.m_y[line] = ReadingHeight(v, s.m_clipped[line]);
            if (bars) {
                s.m_x[line] = TruncPixel(m_plot.right - c * m_barWidth);
                ++c;
            } else {
                s.m_x[line] = TruncPixel(m_plot.right - k * m_xStep);
            }
        }
    }
}

void CDrawChartEx::DrawSampleLines(plat::Dc& dc, const TimeDataExList& samples) {
    const ChartProfileBlock& block = Block(m_currentProfile);
    // The last drawn point of each line. An empty reading does not reset it, so the line runs
    // straight across the gap to the next reading.
    std::array<std::optional<QPoint>, ChartLineCount> previous;
    for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
        for (std::size_t line = 0; line < ChartLineCount; ++line) {
            if (it->m_values[line].empty())
                continue;
            const QPoint p(it->m_x[line], it->m_y[line]);
            const plat::COLORREF colour = block.m_lineColours[line];
            dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, colour));
            dc.SelectBrush(plat::Brush(colour));
            // GetTipText tests the same 2 pixels around the point in the line style.
            dc.Ellipse(p.x() - 2, p.y() - 2, p.x() + 2, p.y() + 2);
            if (previous[line]) {
                dc.MoveTo(p);
                dc.LineTo(*previous[line]);
            }
            previous[line] = p;
        }
    }
}

namespace {

// One cubic curve through the first, the quarter, the three-quarter and the last point.
void DrawCurve(plat::Dc& dc, const std::vector<QPoint>& points, plat::COLORREF colour) {
    const std::size_t n = points.size();
    // Without this return, n - 1 would wrap around and index far outside the vector.
    if (n == 0)
        return;
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, colour));
    // A cubic Bezier curve starts and ends on its outer points, while the two inner ones only pull
    // it toward them. Eight points give the indices 0, 2, 6 and 7. With fewer than four points
    // some indices coincide, but all stay within the vector.
    dc.PolyBezier({points[0], points[n / 4], points[3 * n / 4], points[n - 1]});
}

} // namespace

void CDrawChartEx::DrawSampleCurves(plat::Dc& dc, const TimeDataExList& samples) {
    const ChartProfileBlock& block = Block(m_currentProfile);
    if (samples.size() < 4)
        return;
    for (std::size_t line = 0; line < ChartLineCount; ++line) {
        std::vector<QPoint> points;
        // Collected from newest to oldest, so the curve runs from right to left. Empty readings
        // are left out, so a line may bring fewer than four points even when there are enough
        // samples.
        for (auto it = samples.rbegin(); it != samples.rend() && points.size() < LineSamples; ++it)
            if (!it->m_values[line].empty())
                points.emplace_back(it->m_x[line], it->m_y[line]);
        DrawCurve(dc, points, block.m_lineColours[line]);
    }
}

void CDrawChartEx::DrawShadedBar(plat::Dc& dc, int x0, int x1, int y, plat::COLORREF colour) {
    // From the line colour at the edges to near white in the middle; a bar too narrow to shade
    // keeps its colour.
    const int half = std::abs(x1 - x0) / 2;
    // Each step draws one column from the left edge and one from the right until they meet. A bar
    // 33 pixels wide has half = 16, and its last two columns lie side by side at 16 and 17.
    for (int j = 0; j <= half; ++j) {
        // Integer steps toward 250: a channel of 0 with half = 16 gives 0 at the edge, 125 at j =
        // 8 and 250 in the middle. With half = 0 the division must not run.
        auto shade = [&](int c) { return half == 0 ? c : c + (250 - c) * j / half; };
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 0,
                               RGB(shade(plat::GetRValue(colour)), shade(plat::GetGValue(colour)),
                                   shade(plat::GetBValue(colour)))));
        dc.MoveTo(x0 + j, y);
        dc.LineTo(x0 + j, m_plot.bottom);
        dc.MoveTo(x1 - j, y);
        dc.LineTo(x1 - j, m_plot.bottom);
    }
}

void CDrawChartEx::DrawSampleBars(plat::Dc& dc, const TimeDataExList& samples) {
    const ChartProfileBlock& block = Block(m_currentProfile);
    const int barWidth = static_cast<int>(m_barWidth);
    for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
        for (std::size_t line = 0; line < ChartLineCount; ++line) {
            const std::string& value = it->m_values[line];
            if (value.empty())
                continue;
            const plat::COLORREF colour = block.m_lineColours[line];
            // The shift of 5 pixels is repeated in GetTipText; change both together, or the
            // tooltip no longer matches the bars.
            const int x0 = it->m_x[line] + 5;
            if (it->m_clipped[line]) {
                const double v = value == "data error" ? block.m_minimum : TextToDouble(value);
                // The flag does not tell which limit was hit, so the value is compared again. At
                // or above the maximum the outline fills the plot's height; otherwise a stub of 5
                // pixels marks the minimum or a failed reading.
                const int top = v >= block.m_maximum ? m_plot.top : m_plot.bottom - 5;
                dc.SelectPen(plat::Pen(plat::PS_DASH, 1, colour));
                dc.SelectBrush(plat::Brush::Hollow());
                dc.Rectangle(x0, top, x0 + barWidth - 1, m_plot.bottom);
            } else {
                DrawShadedBar(dc, x0, x0 + barWidth, it->m_y[line], colour);
            }
        }
    }
}

void CDrawChartEx::DrawSampleTimeLabels(plat::Dc& dc, const TimeDataExList& samples, bool bars) {
    const ChartProfileBlock& block = Block(m_currentProfile);
    dc.SetTextColor(block.m_systemColour);
    int k = 0;
    for (auto it = samples.rbegin(); it != samples.rend(); ++it, ++k) {
        const TIMEDATAEX& s = *it;
        // Line 0's position; a sample without a line-0 reading takes that of its first reading.
        int x = bars ? m_plot.right : TruncPixel(m_plot.right - k * m_xStep);
        // Stops at the first line with a reading, so the label stands at the same x as that
        // reading.
        for (std::size_t line = 0; line < ChartLineCount; ++line)
            if (!s.m_values[line].empty()) {
                x = s.m_x[line];
                break;
            }
        // There are few bar samples, so each gets a label, but with the time alone. The other
        // styles label samples 0, 20, 40 and 60 counted from the newest, which leaves room for the
        // date as well.
        if (bars) {
            Text(dc, x, m_plot.bottom + 5, LastEight(s.m_time), plat::TA_RIGHT | plat::TA_TOP);
        } else if (k % 20 == 0) {
            const std::string text = DirectMode() ? DateOfDate(s.m_date) + " " + TextSlice(s.m_time, 11)
                                                  : DateOfStamp(s.m_time) + " " + TextSlice(s.m_time, 11);
            Text(dc, x, m_plot.bottom + 5, text, plat::TA_RIGHT | plat::TA_TOP);
        }
    }
}

// Needs the window times from SetWindowStart or SetWindowStartByWidth, because TimeToFraction
// measures against them. The results go into the shown copies, where drawing and GetTipText read
// them.
void CDrawChartEx::LayOutPoints() {
    for (LiveDataList& list : m_shownPoints) {
        for (LIVEDATA& p : list) {
            if (p.m_value.empty())
                continue;
            // With a plot from 50 to 850, a fraction of 0.75 gives x = 650.
            p.m_x = TruncPixel(m_plot.left + TimeToFraction(p.m_time) * m_plot.Width());
            p.m_y = ReadingHeight(TextToDouble(p.m_value), p.m_flag);
        }
    }
}

// Puts the points of the bar style into time slots counted back from the latest time, with at most
// one reading per line and slot. The shown lists are replaced by the placed points, so a repaint
// at the same size works on that result and places the same readings again.
void CDrawChartEx::LayOutSlots() {
    const ChartProfileBlock& block = Block(m_currentProfile);
    const std::int64_t interval = block.m_interval;
    // One 10-pixel column per line and one left free between slots. Two lines give 30 pixels per
    // slot, and a plot of 800 pixels is cut off after 800 / 30 + 2 = 28 slots.
    const int stride = m_lineCount + 1;
    // Slots past the plot's left edge cannot be seen; an interval of 0 or less has none.
    const std::int64_t slotsShown = interval > 0 ? m_plot.Width() / (stride * 10) + 2 : 0;
    for (std::size_t line = 0; line < ChartLineCount; ++line) {
        LiveDataList& shown = m_shownPoints[line];
        // Points into the shown list, which must therefore stay unchanged until all slots are
        // filled. The times are converted once here instead of again for each slot.
        std::vector<std::pair<std::int64_t, LIVEDATA*>> newestFirst;
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (!it->m_value.empty())
                newestFirst.emplace_back(TimeTextToSeconds(it->m_time), &*it);
        LiveDataList placed;
        std::int64_t s = 0, slot = 0;
        // Ends at the window start or at the slot limit, whichever comes first, so a long window
        // with a short interval does not loop needlessly.
        for (std::int64_t end = block.m_latestTime; end > block.m_windowStart && slot < slotsShown;
             end -= interval, ++slot, s += stride) {
            for (const auto& [t, point] : newestFirst) {
                // A slot takes readings from half an interval before its end up to the end. With
                // 20 seconds and a latest time of 12:00:00, the first slot covers 11:59:50 to
                // 12:00:00 and the second 11:59:30 to 11:59:40. The newest match wins because the
                // list runs from newest to oldest.
                if (t < end - interval / 2 || t > end)
                    continue;
                LIVEDATA p = *point;
                p.m_flag2 = 1;
                p.m_y = ReadingHeight(TextToDouble(p.m_value), p.m_flag);
                p.m_x = TruncPixel(m_plot.right - s * 10.0 - static_cast<double>(line) * 10.0);
                placed.push_front(p); // oldest slot first
                break;
            }
        }
        // Only now may the old list go, since newestFirst pointed into it.
        shown = std::move(placed);
    }
}

void CDrawChartEx::DrawPointLines(plat::Dc& dc) {
    const ChartProfileBlock& block = Block(m_currentProfile);
    for (std::size_t line = 0; line < ChartLineCount; ++line) {
        const plat::COLORREF colour = block.m_lineColours[line];
        dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, colour));
        dc.SelectBrush(plat::Brush(colour));
        // Starts empty for each line, so two lines are never joined. Empty readings leave it alone
        // and the line bridges them.
        std::optional<QPoint> previous;
        for (const LIVEDATA& p : m_shownPoints[line]) {
            if (p.m_value.empty())
                continue;
            dc.Ellipse(p.m_x - 2, p.m_y - 2, p.m_x + 2, p.m_y + 2);
            if (previous) {
                dc.MoveTo(p.m_x, p.m_y);
                dc.LineTo(*previous);
            }
            previous = QPoint(p.m_x, p.m_y);
        }
    }
}

void CDrawChartEx::DrawPointCurves(plat::Dc& dc) {
    const ChartProfileBlock& block = Block(m_currentProfile);
    for (std::size_t line = 0; line < ChartLineCount; ++line) {
        // Counts empty readings too, so fewer than four points may be left; DrawCurve copes with
        // that and draws nothing for none.
        if (m_shownPoints[line].size() <= 3)
            continue;
        std::vector<QPoint> points;
        for (const LIVEDATA& p : m_shownPoints[line])
            if (!p.m_value.empty())
                points.emplace_back(p.m_x, p.m_y);
        DrawCurve(dc, points, block.m_lineColours[line]);
    }
}

// Expects the lists as LayOutSlots leaves them: each point has a value, and its x is the right
// edge of a column 10 pixels wide.
void CDrawChartEx::DrawPointBars(plat::Dc& dc) {
    const ChartProfileBlock& block = Block(m_currentProfile);
    for (std::size_t line = 0; line < ChartLineCount; ++line) {
        const plat::COLORREF colour = block.m_lineColours[line];
        for (const LIVEDATA& p : m_shownPoints[line]) {
            const int left = TruncPixel(p.m_x - 10.0);
            if (p.m_flag) {
                // As with the sample bars, a clipped reading at or above the maximum gets an
                // outline of full height and any other a stub of 5 pixels.
                const int top = TextToDouble(p.m_value) >= block.m_maximum ? m_plot.top : m_plot.bottom - 5;
                dc.SelectPen(plat::Pen(plat::PS_DASH, 1, colour));
                dc.SelectBrush(plat::Brush::Hollow());
                dc.Rectangle(left, top, p.m_x, m_plot.bottom);
            } else {
                DrawShadedBar(dc, left, p.m_x, p.m_y, colour);
            }
        }
    }
}

// Searches the positions stored by the last paint, so its boxes must agree with what the drawing
// methods put on screen. The first hit wins: the oldest sample first for same ID, the lowest line
// first for same channel.
std::string CDrawChartEx::GetTipText(int x, int y) const {
    if (!m_drawRect.Contains(x, y))
        return {};
    const ChartProfileBlock& block = Block(m_currentProfile);
    const bool direct = DirectMode();
    const int barWidth = static_cast<int>(m_barWidth);
    if (block.m_grouping == 0) {
        for (const TIMEDATAEX& s : ShownSamples(m_currentProfile)) {
            for (std::size_t line = 0; line < ChartLineCount; ++line) {
                if (s.m_values[line].empty())
                    continue;
                const int px = s.m_x[line], py = s.m_y[line];
                const plat::Rect box = block.m_drawStyle == 0
                                           ? plat::Rect(px - 2, py - 2, px + 2, py + 2)
                                           : plat::Rect(px + 5, py, px + 5 + barWidth, py + barWidth);
                if (!box.Contains(x, y))
                    continue;
                const std::string& id = block.m_lineIds[line];
                std::string channelName, deviceName, date;
                if (direct) {
                    channelName = GetChannelName(block.m_title, id);
                    deviceName = GetDeviceBookName(block.m_title);
                    date = DateOfDate(s.m_date);
                } else {
                    deviceName = GetCentreDeviceName(block.m_title);
                    // Ids that begin with U are named from the id alone; the others need the
                    // device as well. The test for an empty id must come before its first
                    // character is read.
                    if (!id.empty() && id[0] == 'U')
                        channelName = AcChannelName(id);
                    else
                        channelName = GetCentreChannelName(block.m_title, id);
                    date = DateOfStamp(s.m_time);
                }
                return "\nChannel Value: " + s.m_values[line] + "\r\nChannel No.: " + id +
                       "\r\nChannel Name: " + channelName + "\r\nUpload Date: " + date +
                       "\r\nUpload Time: " + TextSlice(s.m_time, 11) + "\r\n\nDevice ID: " + block.m_title +
                       "\r\nDevice Name: " + deviceName + "\r\n";
            }
        }
        return {};
    }
    const int height = m_drawRect.Height();
    for (std::size_t line = 0; line < ChartLineCount; ++line) {
        for (const LIVEDATA& p : m_shownPoints[line]) {
            if (p.m_value.empty())
                continue;
            // A bar answers over its column and down to the bottom of the client area, so the
            // strip with the time labels below it counts too.
            const plat::Rect box = block.m_drawStyle == 1
                                       ? plat::Rect(TruncPixel(p.m_x - 10.0), p.m_y, p.m_x + 2, height)
                                       : plat::Rect(p.m_x - 2, p.m_y - 2, p.m_x + 2, p.m_y + 2);
            if (!box.Contains(x, y))
                continue;
            // In this grouping the roles are swapped: the line id is the device and the title is
            // the channel, so the lookups below take their arguments the other way round than for
            // same ID.
            const std::string& id = block.m_lineIds[line];
            std::string channelName, deviceName, date, time;
            if (direct) {
                channelName = GetChannelName(id, block.m_title);
                deviceName = GetDeviceBookName(id);
                date = DateOfDate(p.m_date);
                time = TextSlice(p.m_time, 11);
            } else {
                channelName = GetCentreAnalogName(id, block.m_title);
                deviceName = GetCentreDeviceName(id);
                date = DateOfStamp(p.m_time);
                time = p.m_time;
            }
            return "\nChannel Value: " + p.m_value + "\r\nChannel No.: " + block.m_title +
                   "\r\nChannel Name: " + channelName + "\r\nCurrent Date: " + date +
                   "\r\nCurrent Time: " + time + "\r\n\nDevice ID: " + id + "\r\nDevice Name: " + deviceName +
                   "\r\n";
        }
    }
    return {};
}
