// The settings of every split-screen pane of every live profile, as the pane settings files
// were last read, with the live view's alarm state of each pane.
#pragma once

#include "client/records/PointLists.h"

#include <array>
#include <cstdint>
#include <string>

struct ChartSlot {
    std::int32_t m_chartStyle = 0; // 0, 101-107, 111-115
    double m_highLimit = 0;        // as stored, before any channel cofactor
    double m_lowLimit = 0;
    std::string m_deviceId;
    std::string m_deviceName;
    std::string m_channelId; // such as "A03"; its last two digits select the channel's cofactor
    std::string m_channelName;
    std::string m_secondChannelId;
    std::string m_secondChannelName;
    // Written by the live view: above 0 while the pane's alarm is not acknowledged (1 high, 2
    // low); the pane's panel then takes the alarm fill colour.
    std::int32_t m_alarmState = 0;
    std::int32_t m_alarmTime = 0; // seconds of alarm sound
};

// [live profile][pane]; written by ReadChartIni each time a pane's settings are read. UI
// thread only.
extern std::array<std::array<ChartSlot, PanesPerProfile>, ChartProfileCount> ChartSlotConfig;
