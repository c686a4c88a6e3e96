// Prints how long the chart panes take to paint off screen: one pane of each style, and a full
// profile of nine panes of 501 points each as the live view repaints it every three seconds.
// The bare reference is the least any paint does: fill the pane's bitmap and copy it out.
// Lost points (loaded but not positioned by a trend paint) are counted, not hidden.
#include "client/charts/ChartWindow.h"
#include "client/charts/PaintChartWindow.h"
#include "client/records/PointLists.h"
#include "client/records/ViewState.h"

#include <QApplication>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

template <typename F> double Millis(int rounds, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           rounds;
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

    std::printf("One pane of %d x %d (page style 3, 60 points shown), mean of %d paints:\n", width / 3,
                height / 3, rounds);
    SplitStyleTable[0] = "3";
    const plat::Rect cell(0, 0, width / 3, height / 3);
    double bare;
    {
        ChartWindow pane;
        Prepare(pane, 0, 0, cell);
        bare = Millis(rounds, [&] {
            pane.m_bitmap = plat::CreateCompatibleBitmap(cell.Width(), cell.Height());
            pane.m_bitmap.fill(Qt::black);
            plat::Dc dc(&view);
            dc.BitBlt(0, 0, cell.Width(), cell.Height(), pane.m_bitmap, 0, 0);
        });
        std::printf("  %-24s %8.3f ms\n", "bare fill and copy", bare);
    }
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
    std::printf("Points loaded but not positioned: %d\n", lost);
    return 0;
}
