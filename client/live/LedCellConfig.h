// One LED row of a split-screen profile: the logger channel it shows (stored in the profile's
// LightFolder\ChKSetup%d.ini, section Light%d) and what the intake last saw on it.
#pragma once

#include "client/records/PointLists.h"

#include <array>
#include <string>

struct LedCellConfig {
    // Lamp states the page draws.
    enum Lamp { NoReading = 0, Normal = 1, Alarm = 2, Acknowledged = 3, RelayOn = 4, Reset = -1 };
    enum Channel { NotSet = 0, DigitalInput = 1, RelayOutput = 2 };

    std::string m_deviceId; // empty: the row is not set up
    std::string m_deviceName;
    std::string m_deviceType; // server run mode only
    std::string m_channelId;  // "D01".."D11" or "O01".."O04"
    std::string m_channelName;
    // Written by the intake and the relay results: the last reading and when it was taken.
    std::string m_time;
    std::string m_date;
    std::string m_value;
    std::string m_channelAlarm; // "0" Open / Loss, "1" Close / Resume, "-1" none
    int m_lampState = NoReading;
    int m_alarmTime = 0;        // seconds of alarm sound
    int m_lightType = 0;        // lamp style 1 to 4
    int m_channelType = NotSet; // Channel
    int m_relayoutControl = 0;  // read from the file, written by nothing
};

inline constexpr int LedRowsPerProfile = 9;

// [live profile][row]. UI thread only.
extern std::array<std::array<LedCellConfig, LedRowsPerProfile>, ChartProfileCount> LedCellTable;
