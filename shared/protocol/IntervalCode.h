// The logging interval of a logger's ";D:" code, as its frames and stored records carry it.
#pragma once

#include <string_view>

// Seconds between two records of interval code 1 to 5; 0 for any other code.
constexpr int IntervalCodeSeconds(int code) {
    switch (code) {
    case 1:
        return 300;
    case 2:
        return 900;
    case 3:
        return 1800;
    case 4:
        return 3600;
    case 5:
        return 60;
    default:
        return 0;
    }
}

// The same for the code as text: one digit, else 0.
constexpr int IntervalCodeSeconds(std::string_view code) {
    return code.size() == 1 && code[0] >= '0' && code[0] <= '9' ? IntervalCodeSeconds(code[0] - '0') : 0;
}
