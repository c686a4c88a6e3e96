#include "setup/common/AlertValue.h"

#include <cstdio>
#include <cstdlib>

int CheckNumberText(const std::string& text) {
    if (text.empty())
        return -1;
    int dots = 0, dot = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            ++dots;
            dot = static_cast<int>(i);
        } else if (c == '-') {
            if (i != 0)
                return -1;
        } else if (c < '0' || c > '9') {
            return -1;
        }
    }
    return dots == 0 ? 0 : dots == 1 ? dot : -1;
}

double AlertNumber(const std::string& field) {
    return std::strtod(field.c_str(), nullptr);
}

std::string FormatAlertValue(const std::string& text) {
    if (text.empty())
        return "E";
    if (CheckNumberText(text) == -1)
        return "F";
    const double value = std::strtod(text.c_str(), nullptr);
    if (value > 99999 || value < -99999)
        return "B";
    char buf[64];
    if (value <= -10000) {
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%f", value);
    std::string five = std::string(buf).substr(0, 5);
    if (five.size() == 5 && five[4] == '.') {
        std::snprintf(buf, sizeof buf, "%05d", std::atoi(five.substr(0, 4).c_str()));
        five = buf;
    }
    return five;
}
