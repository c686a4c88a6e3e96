// What the chart tests share: the views' state as at start, a fixed screen size, and point
// lists made to order.
#pragma once

#include "client/charts/ChartWindow.h"
#include "client/charts/PaintChartWindow.h"
#include "client/records/ChartSeries.h"
#include "client/records/ChartSlot.h"
#include "client/records/PointLists.h"
#include "client/records/ViewState.h"
#include "support/ClientFixture.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

// The views' shared state as at start, with every pane list empty.
inline void ResetChartState() {
    CurrentLiveProfile = 0;
    CurrentHistoryProfile = 0;
    SplitStyleTable.fill("");
    LiveZoomFlags.fill(0);
    HistoryZoomFlags.fill(-1);
    CofactorDisplayEnabled = 0;
    ChannelCofactorMap.clear();
    g_NetDeviceList.clear();
    g_DeviceTypes.clear();
    for (auto& profile : LivePaneData)
        for (auto& list : profile)
            list.clear();
    for (auto& profile : HistoryPaneData)
        for (auto& list : profile)
            list.clear();
    for (auto& profile : ChartSlotConfig)
        profile.fill(ChartSlot());
    for (auto* series : {&LiveChartSeries, &HistoryChartSeries})
        for (auto& list : *series)
            list.clear();
    for (auto* series : {&LiveChannelSeries, &HistoryChannelSeries})
        for (auto& profile : *series)
            for (auto& list : profile)
                list.clear();
    ChartWindow::SetScreenSizeForTest(QSize(1280, 1024));
}

class ChartFixture : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        ResetChartState();
    }
    void TearDown() override {
        ResetChartState();
        ChartWindow::SetScreenSizeForTest(QSize());
        ClientFixture::TearDown();
    }
};

// One point per second from 10:00:00 on 15-06-2025 (direct run mode), oldest first; the value
// of point i is value(i).
inline TimeDataList MakePoints(int count, const std::function<std::string(int)>& value) {
    TimeDataList list;
    for (int i = 0; i < count; ++i) {
        TimeData p;
        const int s = 36000 + i;
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", s / 3600 % 24, s / 60 % 60, s % 60);
        p.m_value = value(i);
        p.m_deviceId = "000123";
        p.m_time = time;
        p.m_date = "15-06-2025";
        list.push_back(p);
    }
    return list;
}

inline TimeDataList NumberedPoints(int count) {
    return MakePoints(count, [](int i) { return std::to_string(i + 1); });
}

// The pictures' list: a wave across both limits, one reading above the range, one below, one
// empty, and the newest reading 75.3.
inline TimeDataList WavePoints(int count = 150) {
    return MakePoints(count, [count](int i) {
        const int fromNewest = count - 1 - i;
        if (fromNewest == 0)
            return std::string("75.3");
        if (fromNewest == 30)
            return std::string("130");
        if (fromNewest == 45)
            return std::string("-5");
        if (fromNewest == 60)
            return std::string();
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", 60 + 50 * std::sin(i / 8.0));
        return std::string(text);
    });
}

// A pane of style `style` laid out at (0, 0, w, h) in live profile 0, its settings as a
// missing settings file gives them plus a logger and channel, showing `points`.
inline void PreparePane(ChartWindow& pane, int style, int w, int h, const TimeDataList& points,
                        const std::string& pageStyle = "2") {
    SplitStyleTable[0] = pageStyle;
    pane.LayoutLive(0, 0, 0, w, h);
    ChartPaneSetting& s = pane.m_setting;
    s.m_chartStyle = style;
    s.m_deviceId = "000123";
    s.m_deviceName = "Pump house";
    s.m_channelId = "A03";
    s.m_channelName = "Tank level";
    s.m_secondChannelId = "NULL";
    s.m_secondChannelName = "NULL";
    LivePaneData[0][0] = points;
    pane.LoadLivePoints(0);
    pane.m_panelFill = plat::RGB(0, 0, 0);
}

inline QImage PaintPane(ChartWindow& pane) {
    QImage target = plat::CreateCompatibleBitmap(pane.Width(), pane.Height());
    {
        plat::Dc dc(&target);
        PaintChartWindow(pane, dc);
    }
    return target;
}
