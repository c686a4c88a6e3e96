// What the analog dialog and the wind dialog share with their elements: the logger and the
// first channel with their names, the four colours, the alarm sound and the scale's maximum,
// minimum and high limit, offered before the run and taken back after OK.
#pragma once

#include "client/hmi/CDrawElement.h"
#include "client/hmi/ElementText.h"

#include <string>

// The texts the limits were offered in, to tell afterwards which ones were left alone.
struct OfferedLimits {
    std::string max, min, high;
};

template <class Dialog> OfferedLimits OfferSharedSettings(const CDrawElement& e, Dialog& d) {
    d.m_deviceId = e.m_deviceId;
    d.m_channel = e.m_channel;
    d.m_textColor = e.m_textColor;
    d.m_highAlarmColor = e.m_highAlarmColor;
    d.m_lowAlarmColor = e.m_lowAlarmColor;
    d.m_normalColor = e.m_normalColor;
    d.m_buzzerSeconds = e.m_alarmSoundSeconds;
    OfferedLimits offered{LimitText(e.m_maxLimit), LimitText(e.m_minLimit), LimitText(e.m_highLimit)};
    d.m_maxText = offered.max;
    d.m_minText = offered.min;
    d.m_highText = offered.high;
    return offered;
}

// True when the logger or the first channel changed.
template <class Dialog>
bool TakeSharedSettings(CDrawElement& e, const Dialog& d, const OfferedLimits& offered) {
    const std::string channel = d.m_channel.substr(0, 3);
    const bool rebound = d.m_deviceId != e.m_deviceId || channel != e.m_channel;
    e.m_deviceId = d.m_deviceId;
    e.m_channel = channel;
    e.m_deviceName = d.m_deviceName;
    e.m_channelName = d.m_channelName;
    e.m_textColor = d.m_textColor;
    e.m_highAlarmColor = d.m_highAlarmColor;
    e.m_lowAlarmColor = d.m_lowAlarmColor;
    e.m_normalColor = d.m_normalColor;
    e.m_alarmSoundSeconds = d.m_buzzerSeconds;
    e.m_maxLimit = LimitFromDialog(e.m_maxLimit, offered.max, d.m_maxText);
    e.m_minLimit = LimitFromDialog(e.m_minLimit, offered.min, d.m_minText);
    e.m_highLimit = LimitFromDialog(e.m_highLimit, offered.high, d.m_highText);
    return rebound;
}
