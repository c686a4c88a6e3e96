// Prints how long the chart panes take to paint off screen: one pane of each style, and a full
// profile of nine panes of 501 points each as the live view repaints it every three seconds.
// The bare reference is the least any paint does: fill the pane's bitmap and copy it out.
// Lost points (loaded but not positioned by a trend paint) are counted, not hidden.
#include "client/charts/CDrawChartEx.h"
#include "client/charts/ChartWindow.h"
#include "client/charts/PaintChartWindow.h"
#include "client/charts/TrendSeries.h"
#include "client/records/PointLists.h"
#include "client/records/ViewState.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The mean time of one call over the fastest of five batches: on a busy machine the fastest
// batch is the one least disturbed by others.
template <typename F> double Millis(int rounds, F&& f) {
    double best = 0;
    for (int batch = 0; batch < 5; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i)
            f();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
            rounds;
        best = batch == 0 ? ms : std::min(best, ms);
    }
    return best;
}

// 501 readings a second apart, a wave across both limits, as the live intake leaves a full list.
TimeDataList FullList(int pane) {
    TimeDataList list;
    for (int i = 0; i < 501; ++i) {
        TimeData p;
        const int s = 36000 + i;
        char time[16], value[32];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        std::snprintf(value, sizeof value, "%.2f", 60 + 55 * std::sin((i + pane * 7) / 9.0));
        p.m_value = value;
        p.m_secondValue = std::to_string(i % 360);
        p.m_deviceId = "000123";
        p.m_time = time;
        p.m_date = "15-06-2025";
        list.push_back(p);
    }
    return list;
}

void Prepare(ChartWindow& pane, int index, int style, const plat::Rect& r) {
    pane.LayoutLive(index, r.left, r.top, r.right, r.bottom);
    pane.m_setting.m_chartStyle = style;
    pane.m_setting.m_deviceId = "000123";
    pane.m_setting.m_deviceName = "Pump house";
    pane.m_setting.m_channelId = "A03";
    pane.m_setting.m_channelName = "Tank level";
    pane.m_setting.m_secondChannelId = "NULL";
    pane.LoadLivePoints(index);
    pane.m_panelFill = plat::RGB(0, 0, 0);
}

// The least any paint of a w x h picture does: a fresh bitmap, filled, copied to the view.
double BareMillis(QImage& view, int w, int h, int rounds) {
    QImage bitmap;
    return Millis(rounds, [&] {
        bitmap = plat::CreateCompatibleBitmap(w, h);
        plat::Dc dc(&view);
        dc.BitBlt(0, 0, w, h, bitmap, 0, 0);
    });
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    const int styles[] = {101, 102, 103, 104, 105, 106, 107, 111, 112, 113, 114, 115};
    const int rounds = 50;
    // A live view of 1280 x 800 less its top 28 and right 40 pixels, split three by three.
    const int width = 1240, height = 772;
    QImage view = plat::CreateCompatibleBitmap(width, height);
    for (int i = 0; i < PanesPerProfile; ++i)
        LivePaneData[0][static_cast<std::size_t>(i)] = FullList(i);

    std::printf(
        "One pane of %d x %d (page style 3, 60 points shown), mean of %d paints (fastest of five batches):\n",
        width / 3, height / 3, rounds);
    SplitStyleTable[0] = "3";
    const plat::Rect cell(0, 0, width / 3, height / 3);
    const double bare = BareMillis(view, cell.Width(), cell.Height(), rounds);
    std::printf("  %-24s %8.3f ms\n", "bare fill and copy", bare);
    int lost = 0;
    for (int style : styles) {
        ChartWindow pane;
        Prepare(pane, 0, style, cell);
        const double ms = Millis(rounds, [&] {
            pane.LoadLivePoints(0);
            plat::Dc dc(&view);
            PaintChartWindow(pane, dc);
        });
        if (style <= 103)
            lost += static_cast<int>(pane.m_points.size()) - static_cast<int>(pane.m_positioned.size());
        std::printf("  style %-18d %8.3f ms  %6.1f x bare\n", style, ms, ms / bare);
    }

    for (const char* pageStyle : {"3", "1"}) {
        SplitStyleTable[0] = pageStyle;
        const int split = pageStyle[0] == '3' ? 3 : 1;
        std::unique_ptr<ChartWindow> panes[PanesPerProfile];
        const int count = split * split;
        for (int i = 0; i < count; ++i) {
            panes[i] = std::make_unique<ChartWindow>();
            const int col = i % split, row = i / split;
            Prepare(*panes[i], i, styles[(i * 5) % 12],
                    plat::Rect(col * width / split, row * height / split, (col + 1) * width / split,
                               (row + 1) * height / split));
        }
        const double full = Millis(10, [&] {
            plat::Dc dc(&view);
            for (int i = 0; i < count; ++i) {
                panes[i]->LoadLivePoints(i);
                PaintChartWindow(*panes[i], dc);
            }
        });
        std::printf(
            "Full profile, page style %s (%d panes of 501 points, mixed styles): %8.3f ms per repaint, "
            "%.4f of the 3 s refresh\n",
            pageStyle, count, full, full / 3000.0);
        // The same profile with every pane a trend: the most points drawn.
        for (int i = 0; i < count; ++i)
            panes[i]->m_setting.m_chartStyle = 101 + i % 3;
        const double trends = Millis(10, [&] {
            plat::Dc dc(&view);
            for (int i = 0; i < count; ++i) {
                panes[i]->LoadLivePoints(i);
                PaintChartWindow(*panes[i], dc);
            }
        });
        for (int i = 0; i < count; ++i)
            lost +=
                static_cast<int>(panes[i]->m_points.size()) - static_cast<int>(panes[i]->m_positioned.size());
        std::printf(
            "Full profile, page style %s, trends only:                           %8.3f ms per repaint\n",
            pageStyle, trends);
    }
    // The trend chart of the chart-graphics mode, full lists of 501 samples or points per line.
    const double bareChart = BareMillis(view, width, height, rounds);
    std::printf("Trend chart of %d x %d, eight lines, mean of %d paints (bare fill and copy %.3f ms):\n",
                width, height, rounds, bareChart);
    CDrawChartEx chart;
    ChartProfileBlock& block = chart.Block(0);
    for (int line = 0; line < 8; ++line)
        block.m_lineIds[static_cast<std::size_t>(line)] = "A0" + std::to_string(line + 1);
    block.m_title = "000123";
    block.m_interval = 1;
    chart.CountSeries();
    std::vector<std::string> positions, values(8);
    for (int line = 0; line < 8; ++line)
        positions.push_back(std::to_string(line));
    for (int i = 0; i < 501; ++i) {
        const int s = 36000 + i;
        char time[32], key[32];
        std::snprintf(time, sizeof time, "15-06-2025 %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        std::snprintf(key, sizeof key, "2025-06-15 %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        for (int line = 0; line < 8; ++line) {
            char value[32];
            std::snprintf(value, sizeof value, "%.2f", 50 + 40 * std::sin(i / 12.0 + line));
            values[static_cast<std::size_t>(line)] = value;
            AddLiveChannelSample(0, line, value, key, "15-06-2025");
        }
        AddLiveChartSample(chart, 0, positions, values, time, "15-06-2025");
    }
    const char* const styleNames[] = {"line", "bar", "curve"};
    for (int grouping = 0; grouping < 2; ++grouping) {
        for (int style = 0; style < 3; ++style) {
            block.m_grouping = grouping;
            block.m_drawStyle = style;
            const double ms = Millis(rounds, [&] {
                if (grouping == 0) {
                    chart.LoadLiveSeries(0);
                } else {
                    chart.FindLatestTime();
                    chart.ComputeXScale(width);
                    if (style == 1)
                        chart.SetWindowStartByWidth();
                    else
                        chart.SetWindowStart();
                    chart.ComputeValueRange();
                    chart.LoadChannelSeries();
                }
                plat::Dc dc(&view);
                chart.PaintTo(dc, width, height);
            });
            std::printf("  %-12s %-6s %8.3f ms  %6.1f x bare\n", grouping == 0 ? "same ID" : "same channel",
                        styleNames[style], ms, ms / bareChart);
        }
    }
    std::printf("Points loaded but not positioned: %d\n", lost);
    return 0;
}
