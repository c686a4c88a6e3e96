// One point of a chart pane list. A plain value: the lists own their points by value, and a
// copy carries every field.
#pragma once

#include <cstdint>
#include <string>

struct TimeData {
    std::int32_t m_x = 0; // pixel position, written by the pane renderer, read by the tooltip
    std::int32_t m_y = 0;
    std::uint8_t m_outOfRange = 0; // 1 when the renderer clamped the value to the axis
    std::string m_value;
    std::string m_secondValue; // wind direction of a polar pane; empty otherwise
    std::string m_deviceId;
    std::string m_time; // direct run mode hh:mm:ss; server run mode yyyy-mm-dd hh:mm:ss
    std::string m_date; // direct run mode dd-mm-yyyy
};
