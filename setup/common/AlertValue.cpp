/*
 * Turns typed text into a short field and back: CheckNumberText scans the characters,
 * FormatAlertValue tests the range and cuts the printed number to width, and AlertNumber reads a
 * field as a number again.
 */
#include "setup/common/AlertValue.h"

#include <cstdio>
#include <cstdlib>

int CheckNumberText(const std::string& text) {
    if (text.empty())
        return -1;
    int dots = 0;
    int dotAt = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            ++dots;
            dotAt = static_cast<int>(i);
        } else if (c == '-') {
            if (i != 0)
                return -1;
        } else if (c < '0' || c > '9') {
            return -1;
        }
    }
    if (dots == 0)
        return 0;
    return dots == 1 ? dotAt : -1;
}

std::string FormatAlertValue(const std::string& text) {
    if (text.empty())
        return "E";
    // Has to come before strtod, which stops at the first stray character and would read 12x as
    // 12.
    if (CheckNumberText(text) == -1)
        return "F";
    const double value = std::strtod(text.c_str(), nullptr);
    if (value > 99999 || value < -99999)
        return "B";
    char buf[64];
    if (value <= -10000) {
        // Five digits and the sign: cut to five characters the value would lose its last digit.
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%f", value);
    std::string field(buf, 5);
    // 1234 prints as 1234.000000, so the cut ends in the dot and the four characters before it are
    // padded to 01234.
    if (field[4] == '.') {
        std::snprintf(buf, sizeof buf, "%05d", std::atoi(field.substr(0, 4).c_str()));
        field = buf;
    }
    return field;
}

double AlertNumber(const std::string& field) {
    return std::strtod(field.c_str(), nullptr);
}
