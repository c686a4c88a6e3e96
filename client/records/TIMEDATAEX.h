// One sample of a same-ID trend chart: a time stamp and the readings of up to eight lines,
// with the drawing position the chart gives each reading. A plain value: the lists own their
// samples by value, and a copy carries every field.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct TIMEDATAEX {
    std::string m_time; // as the feeding view composes it (direct run mode "dd-mm-yyyy hh:mm:ss")
    std::string m_date; // dd-mm-yyyy
    std::array<std::string, 8> m_values; // per line; empty: no reading; "data error": a failed one
    std::array<std::int32_t, 8> m_x{};   // written when the chart lays the sample out
    std::array<std::int32_t, 8> m_y{};
    std::array<std::uint8_t, 8> m_clipped{}; // 1 when drawn at the edge of the value range
};
