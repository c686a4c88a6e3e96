/*
 * Rounds a count to whole digits first, then pads them apart from the sign so the zeros land
 * behind it.
 */
#include "client/records/PulseCount.h"

#include <cmath>
#include <cstdio>

std::string FormatPulseCount(double value) {
    if (!std::isfinite(value)) {
        char text[16];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    // The largest finite double has 309 digits, so sign and terminator still fit.
    char text[512];
    std::snprintf(text, sizeof text, "%.0f", value);
    std::string digits = text;
    bool negative = false;
    if (!digits.empty() && digits.front() == '-') {
        digits.erase(0, 1);
        negative = digits != "0"; // -0.2 rounds to 0
    }
    const std::size_t width = negative ? 7 : 8;
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return negative ? "-" + digits : digits;
}
