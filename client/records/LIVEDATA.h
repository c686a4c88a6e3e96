// One point of an HMI element list or of a chart-graphics line. A plain value: the lists own
// their points by value, and a copy carries every field.
#pragma once

#include <cstdint>
#include <string>

struct LIVEDATA {
    std::int32_t m_x = 0; // drawing position, written by whoever draws the point
    std::int32_t m_y = 0;
    std::uint8_t m_flag = 0; // the element charts mark a value outside their scale here
    std::uint8_t m_flag2 = 0;
    std::string m_value;       // the reading as received
    std::string m_secondValue; // second reading of a two-channel point (wind direction)
    std::string m_time;        // hh:mm:ss; chart-graphics lines keep their sort key here
    std::string m_date;        // dd-mm-yyyy
    std::string m_spare;       // carried with the point
};
