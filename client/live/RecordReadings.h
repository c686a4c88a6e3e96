// What the live view's intake reads of a record, shared by the pane, LED row, chart and HMI
// element intakes.
#pragma once

#include "client/records/TextNumbers.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

// The number in a channel code's last two characters ("A03" gives 3), 0 when there is none.
inline int ChannelNumber(const std::string& code) {
    return TextToInt(code.size() > 2 ? code.substr(code.size() - 2) : code);
}

// Device IDs compared as the intake compares them for every pane and row of every profile, a
// record at a time: inline, from the end, where IDs of one fleet differ.
inline bool SameId(const std::string& a, const std::string& b) {
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    for (std::size_t i = n; i-- > 0;)
        if (a[i] != b[i])
            return false;
    return true;
}

// Reading n of a record's array, empty past `last` or past the array.
template <std::size_t N> std::string Reading(const std::array<std::string, N>& values, int n, int last) {
    return n >= 0 && n <= last && static_cast<std::size_t>(n) < N ? values[static_cast<std::size_t>(n)]
                                                                  : std::string();
}

// An alarm level as the alarm texts give it: three decimals, cut to five characters.
inline std::string LevelText(double level) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", level);
    return std::string(buf).substr(0, 5);
}
