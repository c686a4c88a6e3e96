// The settings of one split-screen pane as its settings file holds them (ReadChartIni), and the
// two marks the owning view sets. Also a member of the live view's cell setup dialogs.
#pragma once

#include "platform/gdi/Colour.h"

#include <cstdint>
#include <string>

struct ChartPaneSetting {
    ChartPaneSetting();
    ~ChartPaneSetting();

    plat::COLORREF m_highAlarmColour;
    plat::COLORREF m_lowAlarmColour;
    plat::COLORREF m_lineColour;
    plat::COLORREF m_backColour; // rings of the polar chart
    double m_maxRange;
    double m_minRange;
    double m_highLimit;
    double m_lowLimit;
    double m_maxRangeEx; // direction range of the polar chart
    double m_minRangeEx;
    std::int32_t m_historyPane; // set by the view: 1 in the history view
    std::int32_t m_chartStyle;  // 0 draws nothing; 101-107, 111-115
    std::int32_t m_alarmTime;
    std::int32_t m_gprsDevice; // set by the history view for a GPRS logger
    std::string m_title;       // " %d " with the pane number from 1, set by the layout
    std::string m_deviceId;
    std::string m_deviceName;
    std::string m_deviceType;
    std::string m_channelId;
    std::string m_channelName;
    std::string m_secondChannelId;
    std::string m_secondChannelName;
};
