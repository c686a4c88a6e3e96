// A field the loggers and their setup pages give as decimal digits only, at least one.
#pragma once

#include <string_view>

inline bool AllDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}
